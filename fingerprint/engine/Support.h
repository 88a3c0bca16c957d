#pragma once

// Internal: part of the scoring stage. Skin stretch moves neighbouring minutiae together, so genuine pairs come in
// groups that moved alike; chance pairs scatter each on its own inside the pairing tolerance.

#include "fingerprint/engine/Pairing.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;

// Share of the pairs whose displacement agrees with that of another pair nearby (0 without pairs).
double supportedShare(const MatchModel& candidate, const MatcherParameters& p, const Pairs& pairs);

} // namespace gp::engine
