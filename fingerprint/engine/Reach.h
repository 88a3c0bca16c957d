#pragma once

// Internal: the stage that ranks the anchors. Under each root's alignment, the probe minutiae that land near a
// candidate minutia are counted: a cheap upper bound of the pairs, enough to pick the anchors worth a full score.
// The pairs found are kept, so that the pairing of an anchor then scored need not find them again.

#include <cstdint>
#include <vector>

#include "fingerprint/engine/Alignment.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;
struct ProbeIndex;

// Starts a comparison: the pairs kept for the anchors of the one before are dropped.
void startRanking();

// Probe minutiae with some candidate minutia in pairing reach under the placement that anchors the probe minutia
// `anchor`.
int reachable(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index, const Placement& at,
              int anchor, const MatcherParameters& p);

// The (probe, candidate) minutia pairs that the pairing step tests and keeps under a placement, given its pairing
// tolerance of each probe minutia (distance-dependent around the probe point (centreX, centreY), at most
// largestTolerance; readable up to ProbeIndex::padded entries): as probe << 8 | candidate, in the order that step
// visits them (by probe minutia, then in the candidate grid's filing order).
void pairsInReach(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index, const Placement& at,
                  const float* tolerance, float centreX, float centreY, const MatcherParameters& p,
                  std::vector<std::uint16_t>& pairs);

} // namespace gp::engine
