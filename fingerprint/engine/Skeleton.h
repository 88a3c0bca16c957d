#pragma once

// Internal: 3x3 neighbourhood helpers shared by thinning and minutiae detection.

#include <array>
#include <cstdint>

#include <opencv2/core.hpp>

namespace gp::engine::stage {

// Neighbour order: N, NE, E, SE, S, SW, W, NW (clockwise from the top, y down).
inline constexpr std::array<int, 8> kDx = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr std::array<int, 8> kDy = {-1, -1, 0, 1, 1, 1, 0, -1};

// Bit i set when neighbour i is a ridge pixel. The caller guarantees (x, y) is not on the image border.
inline int neighbourBits(const cv::Mat& img, int x, int y)
{
    const std::uint8_t* up = img.ptr<std::uint8_t>(y - 1) + x;
    const std::uint8_t* row = img.ptr<std::uint8_t>(y) + x;
    const std::uint8_t* down = img.ptr<std::uint8_t>(y + 1) + x;
    return (up[0] != 0) | (up[1] != 0) << 1 | (row[1] != 0) << 2 | (down[1] != 0) << 3 | (down[0] != 0) << 4 |
           (down[-1] != 0) << 5 | (row[-1] != 0) << 6 | (up[-1] != 0) << 7;
}

// Number of separate 8-connected groups among the set neighbours (the branches leaving a pixel).
int branchCount(int bits);

} // namespace gp::engine::stage
