#include "fingerprint/readers/FingerImageFile.h"

#include <QFile>

#include "fingerprint/engine/Image.h"

namespace gp::readers {

QImage toQImage(const engine::Image& image)
{
    const QImage view(image.pixels.data, image.width(), image.height(), static_cast<qsizetype>(image.pixels.step),
                      QImage::Format_Grayscale8);
    return view.copy();
}

QImage readFingerImage(const QString& path, QString* error)
{
    try {
        return toQImage(engine::loadImage(QFile::encodeName(path).toStdString()));
    } catch (const engine::EngineError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return QImage();
    }
}

} // namespace gp::readers
