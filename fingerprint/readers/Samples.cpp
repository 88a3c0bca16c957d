#include "fingerprint/readers/Samples.h"

#include <cmath>
#include <cstring>

namespace gp::readers {

Sample convertRawSample(const RawSample& pRawSample)
{
    Sample sample;
    sample.raw = pRawSample;
    sample.PictureWidth = float(pRawSample.image.width());
    sample.PictureHeight = float(pRawSample.image.height());
    return sample;
}

QImage Sample::Picture() const
{
    if (raw.image.isNull())
        return QImage();
    const int boxWidth = int(std::lround(PictureWidth));
    const int boxHeight = int(std::lround(PictureHeight));
    if (boxWidth <= 0 || boxHeight <= 0)
        return raw.image;

    const QImage grey = raw.image.convertToFormat(QImage::Format_Grayscale8);
    const QImage scaled = grey.scaled(boxWidth, boxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage picture(boxWidth, boxHeight, QImage::Format_Grayscale8);
    picture.fill(255);
    const int left = (boxWidth - scaled.width()) / 2;
    const int top = (boxHeight - scaled.height()) / 2;
    for (int y = 0; y < scaled.height(); ++y)
        std::memcpy(picture.scanLine(top + y) + left, scaled.constScanLine(y), size_t(scaled.width()));
    return picture;
}

} // namespace gp::readers
