#pragma once

// Internal: a second source of alignment anchors, for prints where false minutiae spoil the nearest-neighbour edges
// the edge vote relies on. Each minutia gets a compact signature taken in its own frame (so it does not change with
// rotation or shift) of two things around it: which cells of a disc hold a neighbour minutia pointing which way,
// and the ridge flow on three rings. Minutia pairs whose signatures agree best become extra anchor candidates.

#include <array>
#include <cstdint>
#include <vector>

#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;
struct Root;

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

// One descriptor per minutia of the model (its minutiae, flow and hull must be built).
std::vector<LocalDescriptor> buildDescriptors(const MatchModel& model, const MatcherParameters& p);

// The model's descriptors: its own when it has them, else built on this thread and kept while the same print (or
// the other print of the comparison) keeps coming back.
const std::vector<LocalDescriptor>& descriptorsOf(const MatchModel& model, const MatcherParameters& p);

// Appends to roots the minutia pairs whose descriptors agree best (that are not among them already), best first.
void addDescriptorRoots(const MatchModel& candidate, const MatchModel& probe, const MatcherParameters& p,
                        std::vector<Root>& roots);

} // namespace gp::engine
