/*
 * Turns encoded files, byte buffers and raw grey rows into 8-bit grey images, writes them back as
 * PNG and rescales them to 500 dpi. loadImage goes through decodeImage, which checks the header
 * before decoding and leaves the conversion to one channel to fromDecoded. The resolution comes
 * from the caller and is not read from the data.
 */
#include "fingerprint/engine/Image.h"

#include "fingerprint/engine/ImageFile.h"
#include "fingerprint/engine/ImageHeader.h"

#include <algorithm>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace gp::engine {

namespace {

void checkDpi(int dpi)
{
    // 125..2000 dpi covers every fingerprint sensor class; anything else is a caller's mistake.
    if (dpi < 125 || dpi > 2000)
        throw EngineError("resolution must be between 125 and 2000 dpi");
}

void checkSides(std::int64_t width, std::int64_t height)
{
    if (width > kMaxImageSide || height > kMaxImageSide)
        throw EngineError("image is larger than " + std::to_string(kMaxImageSide) + " pixels on a side");
}

Image fromDecoded(const cv::Mat& decoded, int dpi)
{
    if (decoded.empty())
        throw EngineError("not a readable image (PNG, JPEG, BMP, TIFF or PGM expected)");
    checkSides(decoded.cols, decoded.rows);
    Image image;
    image.dpi = dpi;
    // Deeper samples are stretched so that the lowest becomes 0 and the highest 255, e.g.
    // 1000..5000 to 0..255. reshape(1) lets minMaxLoc search all channels as one. A uniform image
    // keeps scale 1, which avoids dividing by zero.
    if (decoded.depth() != CV_8U) {
        cv::Mat scaled;
        double lo = 0, hi = 0;
        cv::minMaxLoc(decoded.reshape(1), &lo, &hi);
        decoded.convertTo(scaled, CV_8U, hi > lo ? 255.0 / (hi - lo) : 1.0, hi > lo ? -lo * 255.0 / (hi - lo) : 0.0);
        return fromDecoded(scaled, dpi);
    }
    if (decoded.channels() == 1)
        image.pixels = decoded.clone();
    else if (decoded.channels() == 3)
        cv::cvtColor(decoded, image.pixels, cv::COLOR_BGR2GRAY);
    else if (decoded.channels() == 4)
        cv::cvtColor(decoded, image.pixels, cv::COLOR_BGRA2GRAY);
    else
        throw EngineError("unsupported number of colour channels");
    return image;
}

} // namespace

Image decodeImage(std::span<const std::uint8_t> bytes, int dpi)
{
    checkDpi(dpi);
    if (bytes.empty())
        throw EngineError("empty image data");
    const ImageHeader header = readImageHeader(bytes);
    if (header.width <= 0 || header.height <= 0)
        throw EngineError("not a readable image (no pixels)");
    checkSides(header.width, header.height);
    // Wraps the bytes without copying; the const_cast only satisfies cv::Mat's constructor, as
    // imdecode just reads them.
    const cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8U, const_cast<std::uint8_t*>(bytes.data()));
    cv::Mat decoded;
    // Damaged data may make imdecode throw or return an empty matrix; fromDecoded refuses the
    // second case.
    try {
        decoded = cv::imdecode(buffer, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception&) {
        throw EngineError("not a readable image (damaged or truncated data)");
    }
    return fromDecoded(decoded, dpi);
}

Image loadImage(const std::string& path, int dpi)
{
    checkDpi(dpi);
    // Outside the try because its messages already name the path.
    const std::vector<std::uint8_t> bytes = readImageFile(path);
    try {
        return decodeImage(bytes, dpi);
    } catch (const EngineError& e) {
        throw EngineError(path + ": " + e.what());
    }
}

Image imageFromGrey(const std::uint8_t* data, int width, int height, int stride, int dpi)
{
    checkDpi(dpi);
    if (data == nullptr || width <= 0 || height <= 0 || stride < width)
        throw EngineError("invalid grey image buffer");
    checkSides(width, height);
    Image image;
    image.dpi = dpi;
    // clone() gives the image its own packed rows, so the caller may free data afterwards and any
    // stride padding is gone.
    image.pixels =
        cv::Mat(height, width, CV_8U, const_cast<std::uint8_t*>(data), static_cast<std::size_t>(stride)).clone();
    return image;
}

std::vector<std::uint8_t> encodePng(const Image& image)
{
    std::vector<std::uint8_t> bytes;
    if (image.empty() || !cv::imencode(".png", image.pixels, bytes))
        throw EngineError("cannot encode image");
    return bytes;
}

void saveImage(const Image& image, const std::string& path)
{
    // Encoded before the file is opened, so a failed encoding leaves an existing file untouched.
    const auto bytes = encodePng(image);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw EngineError("cannot write " + path);
}

Image atStandardResolution(const Image& image)
{
    // The returned image shares its pixels with the input here, so writing to them would change
    // the caller's.
    if (image.dpi == 500 || image.empty())
        return image;
    const double factor = 500.0 / image.dpi;
    // At 1000 dpi a side of 801 becomes 401; the floor of 1 keeps a very thin image from
    // vanishing.
    const int w = std::max(1, static_cast<int>(image.pixels.cols * factor + 0.5));
    const int h = std::max(1, static_cast<int>(image.pixels.rows * factor + 0.5));
    Image scaled;
    scaled.dpi = 500;
    cv::resize(image.pixels, scaled.pixels, cv::Size(w, h), 0, 0, factor < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return scaled;
}

} // namespace gp::engine
