#pragma once

#include <cstdint>

namespace gp::engine {

// Largest side accepted from a file or buffer; the header's dimensions are checked before any pixel is decoded.
inline constexpr int kMaxImageSide = 4096;
// Largest image file read: room for the largest side uncompressed at 16 bits in four channels (TIFF) and its
// headers. A finger image is far smaller; a bigger file is refused before it is read.
inline constexpr std::int64_t kMaxImageFileBytes = std::int64_t(kMaxImageSide) * kMaxImageSide * 8 + (1 << 20);

} // namespace gp::engine
