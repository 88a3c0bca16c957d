#pragma once

// Internal: what one comparison of two match-ready views found, filled in by its stages.

namespace gp::engine {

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
    int periodOverlap = 0; // probe period cells with a value landing on candidate period cells with one
    double periodGap = 0;  // mean absolute period difference over them, as a share of the probe's mean period
};

} // namespace gp::engine
