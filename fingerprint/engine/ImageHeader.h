#pragma once

#include <cstdint>
#include <span>

namespace gp::engine {

// The image formats the engine takes from a file or buffer. The decoder would take more, but these are the ones
// whose header is checked before any pixel is decoded.
enum class ImageFormat { Png, Jpeg, Bmp, Tiff, Pnm };

struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The format and dimensions a file's header declares, read from its bytes without decoding them (a TIFF's
// directory may sit anywhere in the file, so the whole content is given). Raises EngineError when the bytes are
// none of the formats above or the header does not hold together.
ImageHeader readImageHeader(std::span<const std::uint8_t> bytes);

} // namespace gp::engine
