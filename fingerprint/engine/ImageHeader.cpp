/*
 * Recognises an image by its first bytes and reads the declared width and height from its header,
 * without decoding pixels. readImageHeader picks one parser by signature, and the parsers rely on
 * that match having been made. Binary fields go through number, which yields nothing beyond the
 * end of the bytes, and required turns that into an EngineError. Zero or very large dimensions can
 * be returned, so size limits are the caller's to apply.
 */
#include "fingerprint/engine/ImageHeader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fingerprint/engine/EngineError.h"
#include "fingerprint/engine/ImageLimits.h"

namespace gp::engine {

namespace {

using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void malformed(const char* what)
{
    throw EngineError(std::string("not a readable image (") + what + ")");
}

bool startsWith(Bytes bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Unsigned integer of `size` bytes at `at`, big- or little-endian; nothing when the bytes end before it.
std::optional<std::uint64_t> number(Bytes bytes, std::uint64_t at, int size, bool bigEndian)
{
    // Subtracting after the first test cannot wrap, whereas at + size could for a 64-bit offset
    // taken from a BigTIFF file.
    if (at > bytes.size() || bytes.size() - at < std::uint64_t(size))
        return std::nullopt;
    std::uint64_t value = 0;
    // Goes from the most significant byte down: bytes 01 02 give 0x0102 = 258 big-endian and
    // 0x0201 = 513 little-endian.
    for (int i = 0; i < size; ++i) {
        const std::uint64_t byte = bytes[at + std::uint64_t(bigEndian ? i : size - 1 - i)];
        value = value << 8 | byte;
    }
    return value;
}

std::uint64_t required(std::optional<std::uint64_t> value, const char* format)
{
    if (!value)
        malformed(format);
    return *value;
}

// After the 8-byte signature come the chunk's length at 8, its type at 12, width at 16 and height
// at 20. The offset is clamped because subspan beyond the end is undefined; shorter input gives an
// empty span, which fails the test.
ImageHeader png(Bytes bytes)
{
    // The IHDR chunk comes first, right after the signature.
    if (!startsWith(bytes.subspan(std::min<std::size_t>(12, bytes.size())), "IHDR"))
        malformed("PNG without its header");
    return {ImageFormat::Png, std::int64_t(required(number(bytes, 16, 4, true), "PNG")),
            std::int64_t(required(number(bytes, 20, 4, true), "PNG"))};
}

ImageHeader jpeg(Bytes bytes)
{
    // Markers up to the first frame header (SOF0..SOF15 but DHT, JPG and DAC), which holds the dimensions.
    std::uint64_t at = 2;
    while (true) {
        if (required(number(bytes, at, 1, true), "JPEG") != 0xFF)
            malformed("JPEG with a damaged marker");
        std::uint64_t marker = 0xFF;
        // Any number of 0xFF fill bytes may precede the marker code, so reading goes on to the
        // first other byte.
        while (marker == 0xFF)
            marker = required(number(bytes, ++at, 1, true), "JPEG");
        ++at;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (marker == 0xD9 || marker == 0xDA)
            malformed("JPEG without a frame header");
        const std::uint64_t length = required(number(bytes, at, 2, true), "JPEG");
        if (length < 2)
            malformed("JPEG with a damaged marker");
        // Counted from at, the segment holds its length (2 bytes), precision (1), height (2) and
        // width (2), hence height at + 3 and width at + 5.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Height 0 defers it to a DNL marker after the scan, which the decoder does not take either.
            return {ImageFormat::Jpeg, std::int64_t(required(number(bytes, at + 5, 2, true), "JPEG")),
                    std::int64_t(required(number(bytes, at + 3, 2, true), "JPEG"))};
        }
        // The length includes its own two bytes, so a length of 16 read at offset 4 leads to the
        // next marker at 20.
        at += length;
    }
}

ImageHeader bmp(Bytes bytes)
{
    const std::uint64_t infoSize = required(number(bytes, 14, 4, false), "BMP");
    if (infoSize == 12) // OS/2 1.x: 16-bit dimensions
        return {ImageFormat::Bmp, std::int64_t(required(number(bytes, 18, 2, false), "BMP")),
                std::int64_t(required(number(bytes, 20, 2, false), "BMP"))};
    if (infoSize < 40)
        malformed("BMP with an unknown header");
    const auto width = std::int32_t(std::uint32_t(required(number(bytes, 18, 4, false), "BMP")));
    // The height is widened to 64 bits before it is negated, so -2147483648 becomes 2147483648
    // instead of overflowing.
    const auto height = std::int32_t(std::uint32_t(required(number(bytes, 22, 4, false), "BMP")));
    // A negative height stores the rows top-down.
    return {ImageFormat::Bmp, width, height < 0 ? -std::int64_t(height) : std::int64_t(height)};
}

ImageHeader tiff(Bytes bytes)
{
    // The first directory is the image the decoder reads. Classic TIFF: 4-byte offsets and 12-byte entries;
    // BigTIFF: 8-byte offsets and 20-byte entries.
    const bool big = bytes[0] == 'M';
    const bool bigTiff = required(number(bytes, 2, 2, big), "TIFF") == 43;
    const int offsetSize = bigTiff ? 8 : 4;
    const std::uint64_t directory = required(number(bytes, bigTiff ? 8 : 4, offsetSize, big), "TIFF");
    const std::uint64_t entries = required(number(bytes, directory, bigTiff ? 8 : 2, big), "TIFF");
    const std::uint64_t first = directory + (bigTiff ? 8 : 2);
    const std::uint64_t entrySize = bigTiff ? 20 : 12;
    // Dividing the remaining bytes avoids an overflow in entries * entrySize: with 90 bytes left,
    // at most 7 classic entries fit. Past this test each entry lies wholly inside the bytes, which
    // is why tag and type are dereferenced unchecked below.
    if (entries > (bytes.size() - std::min<std::uint64_t>(first, bytes.size())) / entrySize)
        malformed("TIFF with a damaged directory");
    std::optional<std::uint64_t> width, height;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = first + i * entrySize;
        const std::uint64_t tag = *number(bytes, entry, 2, big);
        if (tag != 256 && tag != 257)
            continue;
        const std::uint64_t type = *number(bytes, entry + 2, 2, big);
        // The value follows tag (2 bytes), type (2) and count (4, or 8 in BigTIFF), inside the
        // entry itself.
        const std::uint64_t valueAt = entry + (bigTiff ? 12 : 8);
        std::optional<std::uint64_t> value;
        if (type == 3) // SHORT
            value = number(bytes, valueAt, 2, big);
        else if (type == 4) // LONG
            value = number(bytes, valueAt, 4, big);
        else if (type == 16 && bigTiff) // LONG8
            value = number(bytes, valueAt, 8, big);
        else
            malformed("TIFF with a damaged size");
        (tag == 256 ? width : height) = value;
    }
    if (!width || !height)
        malformed("TIFF without its size");
    // A LONG8 above INT64_MAX would turn negative in the cast; capped, it stays huge and still
    // exceeds an upper limit.
    return {ImageFormat::Tiff, std::int64_t(std::min<std::uint64_t>(*width, INT64_MAX)),
            std::int64_t(std::min<std::uint64_t>(*height, INT64_MAX))};
}

ImageHeader pnm(Bytes bytes)
{
    // "P5", then width and height as decimal text, each after white space or "#" comments up to the line's end.
    std::size_t at = 2;
    std::array<std::int64_t, 2> size{};
    for (std::int64_t& value : size) {
        // A comment is skipped up to its line end, which the next turn takes as white space, so
        // several comments may follow each other.
        while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r')
                    ++at;
            else
                ++at;
        }
        if (at >= bytes.size() || !std::isdigit(bytes[at]))
            malformed("PNM without its size");
        for (; at < bytes.size() && std::isdigit(bytes[at]); ++at) {
            // Up to this bound value * 10 + 9 still fits in 64 bits, so adding the next digit
            // cannot overflow.
            if (value > (INT64_MAX - 9) / 10)
                malformed("PNM with a damaged size");
            value = value * 10 + (bytes[at] - '0');
        }
    }
    return {ImageFormat::Pnm, size[0], size[1]};
}

} // namespace

ImageHeader readImageHeader(Bytes bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n"))
        return png(bytes);
    if (startsWith(bytes, "\xFF\xD8\xFF"))
        return jpeg(bytes);
    if (startsWith(bytes, "BM"))
        return bmp(bytes);
    // The explicit length of 4 keeps the zero byte, where a view made from the plain literal would
    // end.
    if (startsWith(bytes, std::string_view("II*\0", 4)) || startsWith(bytes, std::string_view("MM\0*", 4)) ||
        startsWith(bytes, std::string_view("II+\0", 4)) || startsWith(bytes, std::string_view("MM\0+", 4)))
        return tiff(bytes);
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' && std::isspace(bytes[2]))
        return pnm(bytes);
    throw EngineError("not a readable image (PNG, JPEG, BMP, TIFF or PGM expected)");
}

} // namespace gp::engine
