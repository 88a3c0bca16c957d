#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gp::engine {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTurn = 2 * kPi;

// The smaller angle between two directions, 0 to pi.
inline float angleGap(float a, float b)
{
    const float raw = std::fabs(a - b);
    // Below two turns one subtraction is exact (the remainder std::fmod would give), and chosen without a branch:
    // placed angles run up to two turns, so whether a gap passes one turn is a coin toss.
    float d = raw - (raw >= kTurn ? kTurn : 0.0f);
    if (raw >= 2 * kTurn)
        d = std::fmod(raw, kTurn);
    return std::min(d, kTurn - d);
}

} // namespace gp::engine
