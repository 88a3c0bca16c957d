/*
 * Reads a whole file into memory, refusing what is missing, not a regular file or over the size
 * limit. The path is checked first; outside Windows the opened descriptor is then checked again
 * and read in a loop that enforces the limit as it goes.
 */
#include "fingerprint/engine/ImageFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "fingerprint/engine/EngineError.h"
#include "fingerprint/engine/ImageLimits.h"

#ifdef _WIN32
#include <fstream>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gp::engine {

namespace {

void checkSize(const std::string& path, std::uintmax_t size)
{
    if (size > std::uintmax_t(kMaxImageFileBytes))
        throw EngineError(path + ": file is larger than " + std::to_string(kMaxImageFileBytes >> 20) + " MB");
}

#ifndef _WIN32
// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
#endif

} // namespace

std::vector<std::uint8_t> readImageFile(const std::string& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        throw EngineError("cannot open " + path);
    if (!std::filesystem::is_regular_file(status))
        throw EngineError(path + ": not a regular file");
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec)
        checkSize(path, size);
#ifdef _WIN32
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
        throw EngineError("cannot open " + path);
    std::vector<std::uint8_t> bytes(std::size_t(kMaxImageFileBytes) + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
#else
    // O_NONBLOCK lets open return at once if a FIFO has taken the file's place since the check
    // above.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        throw EngineError("cannot open " + path + ": " + std::strerror(errno));
    struct stat opened {
    };
    // Asks the descriptor, not the path, which may name something else by now.
    if (::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        throw EngineError(path + ": not a regular file");
    checkSize(path, std::uintmax_t(opened.st_size));
    // The file may grow while it is read; never past the limit.
    std::vector<std::uint8_t> bytes(std::size_t(opened.st_size));
    std::size_t filled = 0;
    while (true) {
        // A full buffer still needs another read to see the end of the file. It may grow to one
        // byte past the limit: filling that byte makes checkSize throw, so no zero-length read can
        // pass for the end.
        if (filled == bytes.size())
            bytes.resize(std::min(bytes.size() + 65536, std::size_t(kMaxImageFileBytes) + 1));
        const ssize_t got = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        // A signal interrupted the read before any data came, so it is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EngineError("cannot read " + path + ": " + std::strerror(errno));
        if (got == 0)
            break;
        filled += std::size_t(got);
        checkSize(path, filled);
    }
    bytes.resize(filled);
#endif
    return bytes;
}

} // namespace gp::engine
