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
    int bits = 0;
    for (int i = 0; i < 8; ++i)
        if (img.at<std::uint8_t>(y + kDy[i], x + kDx[i]))
            bits |= 1 << i;
    return bits;
}

// Number of separate 8-connected groups among the set neighbours (the branches leaving a pixel).
int branchCount(int bits);

} // namespace gp::engine::stage
