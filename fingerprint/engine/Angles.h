#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gp::engine {

// The smaller angle between two directions, 0 to pi.
inline float angleGap(float a, float b)
{
    constexpr float turn = 2 * std::numbers::pi_v<float>;
    const float raw = std::fabs(a - b);
    // Below two turns one subtraction is exact (the remainder std::fmod would give), and chosen without a branch:
    // placed angles run up to two turns, so whether a gap passes one turn is a coin toss.
    float d = raw - (raw >= turn ? turn : 0.0f);
    if (raw >= 2 * turn)
        d = std::fmod(raw, turn);
    return std::min(d, turn - d);
}

} // namespace gp::engine
