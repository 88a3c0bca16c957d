#pragma once

// Internal: the scoring stage. An alignment's pairs, the common area of the two prints under it, how many pairs
// back each other up and how well the ridge flow and the ridge spacing agree there make its score (the scale
// Matcher.h documents).

#include "fingerprint/engine/Alignment.h"
#include "fingerprint/engine/MatchDetail.h"
#include "fingerprint/engine/Pairing.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;

// The score of an alignment that was not scored in full: it could not beat the floor it was given.
inline constexpr double kNotScored = -1.0;

// Scores the alignment from its pairing (at least two pairs), into d: the common area (the other print's flow cells,
// or its minutiae hull when a record carries no flow), the score and the flow and period figures. An alignment whose
// pair term (or that and its supported share, or the score before the period factor), times the largest period
// factor, shows that it cannot score above `floor` gets kNotScored instead.
void scoreAlignment(const Alignment& al, const MatchModel& candidate, const MatchModel& probe,
                    const MatcherParameters& p, const Pairs& pairs, double floor, MatchDetail& d);

} // namespace gp::engine
