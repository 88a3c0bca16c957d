// What an image file must be before the engine decodes it: one of the formats it takes, at most kMaxImageSide on
// a side as its header says, a regular file of bounded size that is read without waiting.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fingerprint/engine/Image.h"
#include "fingerprint/engine/ImageFile.h"
#include "fingerprint/engine/ImageHeader.h"

namespace gp::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The picture is 300 wide and 200 high, so a header reader that swaps the two sides is caught. The
// pixel values are random, and no test depends on them.
Bytes encoded(const std::string& extension)
{
    // PPM holds colour only.
    cv::Mat pixels(200, 300, extension == ".ppm" ? CV_8UC3 : CV_8U);
    cv::randu(pixels, 0, 256);
    Bytes bytes;
    EXPECT_TRUE(cv::imencode(extension, pixels, bytes)) << extension;
    return bytes;
}

// Overwrites `size` bytes in place from the last one back: 20000 (0x4E20) in four bytes becomes 00
// 00 4E 20. Nothing is resized, so at + size must not pass the end of the buffer.
void putBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[at + std::size_t(i)] = std::uint8_t(value);
}

// The lowest byte goes first here: 20000 in four bytes becomes 20 4E 00 00. The range must already
// exist in the buffer.
void putLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes[at + std::size_t(i)] = std::uint8_t(value);
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A little-endian TIFF whose one directory gives the size (as LONG values) and nothing else.
Bytes tiffOfSize(std::uint32_t width, std::uint32_t height)
{
    Bytes bytes = text(std::string("II*\0\x08\0\0\0", 8));
    // 8 bytes of header, 2 for the entry count, two entries of 12 and 4 for the next directory's
    // offset: 38 in all. The added bytes are zero, so that last offset says no directory follows.
    bytes.resize(8 + 2 + 2 * 12 + 4);
    putLittleEndian(bytes, 8, 2, 2);
    const std::uint32_t entries[2][2] = {{256, width}, {257, height}};
    for (int i = 0; i < 2; ++i) {
        // The entries start at 10 and 22. Each holds a tag, a type (4 is LONG), a count and a
        // value; a single LONG fits in the value field, so no offset to data elsewhere is needed.
        const std::size_t at = 10 + std::size_t(i) * 12;
        putLittleEndian(bytes, at, entries[i][0], 2);
        putLittleEndian(bytes, at + 2, 4, 2);
        putLittleEndian(bytes, at + 4, 1, 4);
        putLittleEndian(bytes, at + 8, entries[i][1], 4);
    }
    return bytes;
}

TEST(ImageInput, EachFormatDeclaresItsSizeAndDecodes)
{
    const std::pair<const char*, ImageFormat> cases[] = {
        {".png", ImageFormat::Png},   {".jpg", ImageFormat::Jpeg}, {".bmp", ImageFormat::Bmp},
        {".tiff", ImageFormat::Tiff}, {".pgm", ImageFormat::Pnm},  {".ppm", ImageFormat::Pnm},
    };
    for (const auto& [extension, format] : cases) {
        SCOPED_TRACE(extension);
        const Bytes bytes = encoded(extension);
        const ImageHeader header = readImageHeader(bytes);
        EXPECT_EQ(header.format, format);
        EXPECT_EQ(header.width, 300);
        EXPECT_EQ(header.height, 200);
        const Image image = decodeImage(bytes);
        EXPECT_EQ(image.width(), 300);
        EXPECT_EQ(image.height(), 200);
    }
    // This file has no pixel data, so only its header is read, not decoded.
    EXPECT_EQ(readImageHeader(tiffOfSize(300, 200)).width, 300);
}

TEST(ImageInput, AnOversizedHeaderIsRefusedBeforeDecoding)
{
    Bytes png = encoded(".png");
    // The width follows the 8-byte signature and the chunk's length and type (4 bytes each), hence
    // 16, with the height at 20. The chunk's checksum is left as it was.
    putBigEndian(png, 16, 20000, 4);
    putBigEndian(png, 20, 20000, 4);
    Bytes bmp = encoded(".bmp");
    // The 14-byte file header and the 4-byte size of the info header come before the width. A
    // negative height marks top-down rows, and the check below expects its magnitude, 20000.
    putLittleEndian(bmp, 18, 20000, 4);
    putLittleEndian(bmp, 22, std::uint32_t(-20000), 4); // top-down rows
    Bytes jpeg = encoded(".jpg");
    // Looks for the baseline frame marker FF C0. Height and width lie 5 and 7 bytes after it, two
    // bytes each, so i + 8 is the last byte written and the loop's bound keeps it inside the
    // buffer.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            putBigEndian(jpeg, i + 5, 20000, 2);
            putBigEndian(jpeg, i + 7, 300, 2);
            break;
        }
    }
    const std::pair<const char*, Bytes> cases[] = {
        {"PNG", png},
        {"BMP", bmp},
        {"JPEG", jpeg},
        {"TIFF", tiffOfSize(300, 20000)},
        {"PGM", text("P5\n# comment\n20000 20000\n255\n\x01\x02\x03")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Reading the header reports the excessive size without throwing; the refusal comes from
        // decodeImage. The JPEG and TIFF cases are only 300 wide, so one side over the limit is
        // enough.
        EXPECT_EQ(readImageHeader(bytes).height, 20000);
        try {
            decodeImage(bytes);
            ADD_FAILURE() << "decoded";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find("larger than 4096 pixels"), std::string::npos) << e.what();
        }
    }
}

TEST(ImageInput, DamagedOrForeignHeadersAreRefused)
{
    Bytes cutJpeg = encoded(".jpg");
    cutJpeg.resize(40);
    const std::pair<const char*, Bytes> cases[] = {
        {"PNG signature only", text("\x89PNG\r\n\x1a\n")},
        {"BMP file header only", text("BM\x10\0\0\0")},
        {"TIFF directory past the end", text(std::string("II*\0\xff\xff\0\0", 8))},
        {"TIFF without its size", tiffOfSize(0, 0)},
        {"JPEG cut before its frame", cutJpeg},
        {"PGM without its size", text("P5\n# only a comment\n")},
        {"WebP", text(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16))},
        {"text", text("not an image at all")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(decodeImage(bytes), EngineError);
    }
    try {
        decodeImage(text("GIF89a...."));
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("PNG, JPEG, BMP, TIFF or PGM"), std::string::npos) << e.what();
    }
}

class ImageFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        m_dir = fs::temp_directory_path() / ("gatepass-image-input-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

#ifndef _WIN32
// loadImage on `path` returns (or throws) within a few seconds. Should it wait on a FIFO instead, a writer
// opens the FIFO to release it, so the test fails rather than hangs.
void expectRefusedWithoutWaiting(const fs::path& path, const fs::path& fifo)
{
    // The flag is polled while the reader runs, so it must be atomic. `error` is a plain string,
    // and is read only after join().
    std::atomic<bool> done{false};
    std::string error;
    std::thread reader([&] {
        try {
            loadImage(path.string());
        } catch (const EngineError& e) {
            error = e.what();
        }
        done = true;
    });
    // 500 waits of 10 ms give the reader about five seconds.
    for (int i = 0; i < 500 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
        ADD_FAILURE() << "waited on " << path;
        // Opening a FIFO for writing completes the reader's pending open, and closing it again
        // gives the reader an end of file, so join() can return.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}
#endif

TEST_F(ImageFiles, OnlyARegularFileOfBoundedSizeIsRead)
{
#ifndef _WIN32
    // Windows has neither FIFOs in the file system nor /dev.
    const fs::path fifo = m_dir / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link shows that the check applies to what a path leads to, not to the name itself.
    fs::create_symlink(fifo, m_dir / "to-fifo.png");
    expectRefusedWithoutWaiting(fifo, fifo);
    expectRefusedWithoutWaiting(m_dir / "to-fifo.png", fifo);
    const std::vector<fs::path> others{fs::path("/dev/zero"), m_dir};
#else
    const std::vector<fs::path> others{m_dir};
#endif
    for (const fs::path& other : others) {
        SCOPED_TRACE(other.string());
        try {
            loadImage(other.string());
            ADD_FAILURE() << "read";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }

    // A sparse file one byte past the limit: refused by its size, not read.
    const fs::path big = m_dir / "big.png";
    const Bytes png = encoded(".png");
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // resized.
    std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    fs::resize_file(big, std::uintmax_t(kMaxImageFileBytes) + 1);
    try {
        readImageFile(big.string());
        ADD_FAILURE() << "read";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("file is larger than"), std::string::npos) << e.what();
    }
    // Cutting the file back to its first length leaves the original PNG, which shows that the size
    // alone caused the refusal.
    fs::resize_file(big, png.size());
    EXPECT_EQ(readImageFile(big.string()), png);
    EXPECT_EQ(loadImage(big.string()).width(), 300);
}

} // namespace
} // namespace gp::engine
