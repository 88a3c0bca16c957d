#pragma once

// Internal: part of the scoring stage. How well the ridge flow of the two prints agrees where they overlap under an
// alignment, evidence that minutiae alone cannot give on small or smooth prints.

#include "fingerprint/engine/Alignment.h"
#include "fingerprint/engine/MatchDetail.h"

namespace gp::engine {

struct MatchModel;
struct ProbeIndex;

// The probe's cells with a direction (listed in row order by its index) placed on the candidate: sets detail's
// flowOverlap (cells landing on candidate cells with a direction), flowAgreement (their mean cos(2 * direction
// difference), the sum taken cell by cell in that order) and both flow areas. Leaves detail as it is when either
// print has no flow.
void flowAgreement(const Alignment& al, const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index,
                   MatchDetail& detail);

} // namespace gp::engine
