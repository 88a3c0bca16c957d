#pragma once

// Internal: part of the scoring stage. How well the ridge spacing of the two prints agrees where they overlap under
// an alignment: a trait of the finger that neither the minutiae nor the flow show.

#include "fingerprint/engine/Alignment.h"
#include "fingerprint/engine/MatchDetail.h"

namespace gp::engine {

struct MatchModel;
struct ProbeIndex;

// The probe's period cells with a value (listed in row order by its index) placed on the candidate by their centres:
// sets detail's periodOverlap (those landing on candidate period cells with a value) and periodGap
// (the mean absolute difference of the two periods there over the probe's mean period there; 0 when they agree
// everywhere). Leaves detail as it is when either print carries no periods.
void periodAgreement(const Alignment& al, const MatchModel& candidate, const ProbeIndex& index, MatchDetail& detail);

} // namespace gp::engine
