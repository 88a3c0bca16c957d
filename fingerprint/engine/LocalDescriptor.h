#pragma once

// Internal: the signature of one minutia's surroundings (Descriptors.h builds and compares them).

#include <array>
#include <cstdint>

namespace gp::engine {

struct LocalDescriptor {
    static constexpr int kSide = 8;         // spatial cells across the disc
    static constexpr int kDirections = 4;   // neighbour directions relative to the minutia's own
    static constexpr int kFlowSamples = 32; // flow samples on the rings, four bits each
    // neighbours[d] bit c: a neighbour near cell c points into direction bin d; cells: bit c set when cell c lies in
    // the disc and on the print, so its bits say something.
    std::array<std::uint64_t, kDirections> neighbours{};
    std::uint64_t cells = 0;
    // Each flow sample is the ridge direction relative to the minutia's, in eight steps of 22.5 degrees as a
    // four-bit Johnson code (the bits that differ between two codes count the steps between them);
    // flowValid has the sample's four bits set where it lies on the print.
    std::array<std::uint64_t, 2> flow{}, flowValid{};
};

} // namespace gp::engine
