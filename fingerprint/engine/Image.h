#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "fingerprint/engine/EngineError.h"
#include "fingerprint/engine/ImageLimits.h"

namespace gp::engine {

// An 8-bit grey fingerprint image. Every stage works at 500 dpi; other resolutions are rescaled on extraction.
struct Image {
    cv::Mat pixels; // CV_8UC1, ridges dark
    int dpi = 500;

    bool empty() const { return pixels.empty(); }
    int width() const { return pixels.cols; }
    int height() const { return pixels.rows; }
};

// PNG, JPEG, BMP, TIFF and PGM (with PBM and PPM), by content. Colour input is converted to grey. Only a regular
// file of at most kMaxImageFileBytes is read; it is opened without waiting, so a FIFO or device put in its place
// is refused and never blocks. Every input is refused (EngineError) before its pixels are decoded when its
// header declares more than kMaxImageSide on a side.
Image loadImage(const std::string& path, int dpi = 500);
Image decodeImage(std::span<const std::uint8_t> bytes, int dpi = 500);
// Copies raw 8-bit grey rows (stride in bytes, >= width).
Image imageFromGrey(const std::uint8_t* data, int width, int height, int stride, int dpi = 500);
// PNG bytes of the image, e.g. for the synthetic reader or for storing the picture.
std::vector<std::uint8_t> encodePng(const Image& image);
void saveImage(const Image& image, const std::string& path);

// The image at 500 dpi (a copy only when rescaling is needed).
Image atStandardResolution(const Image& image);

} // namespace gp::engine
