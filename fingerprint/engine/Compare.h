#pragma once

// Internal: one comparison of two match-ready views, and what it found.

#include <limits>

#include "fingerprint/engine/MatchDetail.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;

// What a caller needs of a comparison, so that work that cannot change its outcome is skipped. With S the full
// score and R the result: R == S when floor < S < enough; R <= floor when S <= floor; R >= enough when S >= enough.
// So {largest value below T, T} decides S >= T, and {best so far, infinity} serves a maximum over view pairs.
struct CompareLimits {
    double floor = -std::numeric_limits<double>::infinity();
    double enough = std::numeric_limits<double>::infinity();
};

MatchDetail compare(const MatchModel& candidate, const MatchModel& probe, const MatcherParameters& p,
                    const CompareLimits& limits = {});

} // namespace gp::engine
