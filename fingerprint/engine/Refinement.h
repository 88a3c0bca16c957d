#pragma once

// Internal: the last stage of a comparison. The best alignment an anchor gave is fitted again to all its pairs.

#include <cstdint>
#include <vector>

#include "fingerprint/engine/Alignment.h"

namespace gp::engine {

struct MatchModel;

// Least-squares rotation and translation over the pairs (probe[k], candidate[k]); anchored, for the pairing
// tolerance, at the centre of the paired probe minutiae. Takes at least one pair.
Alignment refine(const MatchModel& candidate, const MatchModel& probe, const std::vector<std::uint8_t>& probePairs,
                 const std::vector<std::uint8_t>& candidatePairs);

} // namespace gp::engine
