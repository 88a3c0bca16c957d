#include "fingerprint/readers/FingerImageFile.h"

#include <QFile>

#include <cstring>

#include "fingerprint/engine/Image.h"

namespace gp::readers {

QImage readFingerImage(const QString& path, QString* error)
{
    try {
        const engine::Image image = engine::loadImage(QFile::encodeName(path).toStdString());
        QImage out(image.width(), image.height(), QImage::Format_Grayscale8);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(out.scanLine(y), image.pixels.ptr(y), std::size_t(image.width()));
        return out;
    } catch (const engine::EngineError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return QImage();
    }
}

} // namespace gp::readers
