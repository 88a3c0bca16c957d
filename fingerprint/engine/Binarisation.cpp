#include "fingerprint/engine/Stages.h"

#include <array>

namespace gp::engine::stage {

namespace {

// Sets to `value` every connected region of pixels equal to `of` (inside the mask) that is smaller than minArea.
// A flood from each unvisited pixel stops as soon as the region reaches minArea or runs into a region already known
// to be large, so every pixel is visited about once and no label image is needed.
void fillSmall(cv::Mat& binary, const cv::Mat& mask, std::uint8_t of, bool eightConnected, int minArea,
               std::uint8_t value)
{
    enum : std::uint8_t { unvisited = 0, large = 1, small = 2 };
    cv::Mat& state = buffers().visited;
    state.create(binary.size(), CV_8U);
    state.setTo(0);
    constexpr std::array<int, 8> dx = {1, -1, 0, 0, 1, 1, -1, -1};
    constexpr std::array<int, 8> dy = {0, 0, 1, -1, 1, -1, 1, -1};
    const int directions = eightConnected ? 8 : 4;
    std::vector<cv::Point> region;
    region.reserve(static_cast<std::size_t>(minArea) + 1);
    const auto selected = [&](int x, int y) {
        return binary.at<std::uint8_t>(y, x) == of && mask.at<std::uint8_t>(y, x) != 0;
    };
    for (int y = 0; y < binary.rows; ++y) {
        for (int x = 0; x < binary.cols; ++x) {
            if (state.at<std::uint8_t>(y, x) != unvisited || !selected(x, y))
                continue;
            region.clear();
            region.emplace_back(x, y);
            state.at<std::uint8_t>(y, x) = small;
            bool isLarge = false;
            for (std::size_t next = 0; next < region.size() && !isLarge; ++next) {
                const cv::Point c = region[next];
                for (int d = 0; d < directions; ++d) {
                    const int nx = c.x + dx[static_cast<std::size_t>(d)], ny = c.y + dy[static_cast<std::size_t>(d)];
                    if (nx < 0 || ny < 0 || nx >= binary.cols || ny >= binary.rows || !selected(nx, ny))
                        continue;
                    const std::uint8_t s = state.at<std::uint8_t>(ny, nx);
                    if (s == large || static_cast<int>(region.size()) >= minArea) {
                        isLarge = true;
                        break;
                    }
                    if (s == unvisited) {
                        state.at<std::uint8_t>(ny, nx) = small;
                        region.emplace_back(nx, ny);
                    }
                }
            }
            for (const cv::Point& p : region) {
                state.at<std::uint8_t>(p) = isLarge ? large : small;
                if (!isLarge)
                    binary.at<std::uint8_t>(p) = value;
            }
        }
    }
}

} // namespace

void binarise(const cv::Mat& enhanced, const cv::Mat& mask, const BinarisationParameters& p, cv::Mat& binary)
{
    cv::compare(enhanced, 0, binary, cv::CMP_GT);
    cv::bitwise_and(binary, mask, binary);
    // Valleys first, 4-connected (the dual of 8-connected ridges), and only inside the print: the background
    // around it is one large "valley" that must not swallow the ridges at the edge.
    if (p.minValleyArea > 0)
        fillSmall(binary, mask, 0, false, p.minValleyArea, 255);
    if (p.minRidgeArea > 0)
        fillSmall(binary, mask, 255, true, p.minRidgeArea, 0);
    binary /= 255;
}

} // namespace gp::engine::stage
