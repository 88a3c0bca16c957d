#pragma once

// Internal: the pairing stage. Under one alignment, probe minutiae are paired with candidate minutiae close to
// them in place and direction, closest first, each used once.

#include <cstdint>
#include <vector>

#include "fingerprint/engine/Alignment.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;

// What a pairing found: every probe minutia placed on the candidate, and the pairs.
struct Pairs {
    std::vector<float> px, py, pa;              // each probe minutia's position and direction, placed
    std::vector<std::uint8_t> probe, candidate; // the pairs' minutiae
    std::vector<float> cost; // how far apart each pair's minutiae lie: distance and angle gap as shares of their
                             // tolerances (0 to 2)
    std::size_t count() const { return probe.size(); }
};

// Pairs the probe with the candidate under the alignment; returns how many pairs.
int pairUnder(const Alignment& al, const MatchModel& candidate, const MatchModel& probe, const MatcherParameters& p,
              Pairs& pairs);

} // namespace gp::engine
