#pragma once

#include <QImage>
#include <QString>

namespace gp::engine {
struct Image;
}

namespace gp::readers {

// The engine's 8-bit grey image as a QImage of its own (a deep copy).
QImage toQImage(const engine::Image& image);

// Reads a finger image file as the engine decodes it (loadImage: PNG, JPEG, BMP, TIFF, PGM, by content, not by the
// name's extension), so every format the matcher takes can be placed on the simulated reader, whatever image
// plugins Qt has. The result is 8-bit grey; a null image when the file cannot be used, with the engine's reason
// in `error`.
QImage readFingerImage(const QString& path, QString* error = nullptr);

} // namespace gp::readers
