/*
 * Turns the offset between two minutiae into a direction in 1/256 turns. Whole-pixel offsets
 * within reach are read from a table that the first such lookup fills; the rest go through the
 * formula. The table is filled by that same formula, so both routes give one answer.
 */
#include "fingerprint/engine/EdgeDirection.h"

#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/Maths.h"

#include <bit>
#include <cmath>
#include <vector>

namespace gp::engine {

namespace {

constexpr int kSide = 2 * kDirectionReach + 1;

// byteAngle(atan2) of every whole-pixel difference within the reach, row by row from (-reach, -reach).
const std::vector<std::uint8_t>& directionTable()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(static_cast<std::size_t>(kSide) * kSide);
        for (int dy = -kDirectionReach; dy <= kDirectionReach; ++dy)
            for (int dx = -kDirectionReach; dx <= kDirectionReach; ++dx)
                t[static_cast<std::size_t>((dy + kDirectionReach) * kSide + dx + kDirectionReach)] =
                    edgeDirectionComputed(static_cast<float>(dx), static_cast<float>(dy));
        return t;
    }();
    return table;
}

} // namespace

std::uint8_t byteAngle(float radians)
{
    const float turns = radians / kTurn;
    // Subtracting the floor brings negative angles into range: -0.25 turns becomes 0.75, step 192.
    // Just under a full turn rounds to 256, which the mask wraps to step 0.
    return static_cast<std::uint8_t>(static_cast<int>(maths::lround((turns - std::floor(turns)) * 256.0f)) & 0xFF);
}

std::uint8_t edgeDirectionComputed(float dx, float dy)
{
    return byteAngle(maths::atan2(dy, dx));
}

std::uint8_t edgeDirection(float dx, float dy)
{
    // The table's zeros are +0, as the difference of two equal coordinates is; a -0 is computed.
    constexpr std::uint32_t kMinusZero = 0x80000000u;
    // The range test comes first so that the casts to int below cannot overflow.
    if (std::fabs(dx) <= kDirectionReach && std::fabs(dy) <= kDirectionReach &&
        std::bit_cast<std::uint32_t>(dx) != kMinusZero && std::bit_cast<std::uint32_t>(dy) != kMinusZero) {
        const int x = static_cast<int>(dx), y = static_cast<int>(dy);
        if (static_cast<float>(x) == dx && static_cast<float>(y) == dy)
            return directionTable()[static_cast<std::size_t>((y + kDirectionReach) * kSide + x + kDirectionReach)];
    }
    return edgeDirectionComputed(dx, dy);
}

} // namespace gp::engine
