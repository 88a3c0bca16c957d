#pragma once

// Internal: angles in 1/256 turns, and the direction of a neighbour edge, which building a view's tables asks for
// about 200 times a view.

#include <cstdint>

namespace gp::engine {

// An angle in radians as 1/256 turns, rounded to the nearest step.
std::uint8_t byteAngle(float radians);

// The direction from one minutia to another (dx, dy px apart, image convention) in 1/256 turns:
// byteAngle(maths::atan2(dy, dx)). Minutiae lie on whole pixels and neighbour edges are short, so for every
// difference of whole pixels up to kDirectionReach on each axis the answer is looked up in a table worked out once
// with that same formula; any other difference is computed.
inline constexpr int kDirectionReach = 160;
std::uint8_t edgeDirection(float dx, float dy);

// The formula alone, which the table holds (tests compare the two).
std::uint8_t edgeDirectionComputed(float dx, float dy);

} // namespace gp::engine
