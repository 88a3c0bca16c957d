/*
 * Turns finger image files into 8-bit grey QImages by reading the bytes through Qt and decoding
 * them with the engine. Open and decode failures both end as a null image, with a reason for
 * callers that pass `error`.
 */
#include "fingerprint/readers/FingerImageFile.h"

#include <QFile>

#include <cstdint>
#include <span>

#include "fingerprint/engine/Image.h"

namespace gp::readers {

QImage toQImage(const engine::Image& image)
{
    // This view borrows the engine's pixels and takes their row stride, as rows may be padded.
    // Returning it without the copy would leave it pointing into memory the engine image may
    // already have released.
    const QImage view(image.pixels.data, image.width(), image.height(), static_cast<qsizetype>(image.pixels.step),
                      QImage::Format_Grayscale8);
    return view.copy();
}

QImage readFingerImage(const QString& path, QString* error)
{
    // QFile opens any name; a narrow path would reach Windows in its ANSI code page, which lacks most characters.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open ") + path;
        return QImage();
    }
    const QByteArray bytes = file.readAll();
    try {
        return toQImage(engine::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                      static_cast<std::size_t>(bytes.size()))));
    } catch (const engine::EngineError& e) {
        if (error)
            *error = path + QStringLiteral(": ") + QString::fromStdString(e.what());
        return QImage();
    }
}

} // namespace gp::readers
