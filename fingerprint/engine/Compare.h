#pragma once

// Internal: one comparison of two match-ready views, and what it found.

#include <limits>

#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;

struct MatchDetail {
    double score = 0;
    int paired = 0;
    int probeOverlap = 0;
    int candidateOverlap = 0;
    int probeCount = 0;
    int candidateCount = 0;
    int flowOverlap = 0;      // probe flow cells landing on candidate flow cells
    double flowAgreement = 0; // mean cos(2 * direction difference) over them
    int probeFlowArea = 0, candidateFlowArea = 0;
};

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
