#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gp::engine {

// The content of an image file, read only when it is a regular file of at most kMaxImageFileBytes. The type is
// checked before the file is opened, and again on the open file, which is opened without waiting: a FIFO, a
// device or a folder (also behind a symbolic link, or put in the file's place meanwhile) is refused without a
// byte read and never blocks. Raises EngineError with the reason.
std::vector<std::uint8_t> readImageFile(const std::string& path);

} // namespace gp::engine
