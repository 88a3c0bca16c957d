#pragma once

// Internal: the anchor phase of a comparison. Minutia pairs whose neighbour edges agree are anchor candidates;
// each is then ranked by how many probe minutiae land near a candidate minutia under its alignment. Both steps run
// on tables of the probe print that are built once and reused for every template the probe meets (ProbeIndex).

#include <cstdint>
#include <vector>

#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;
struct ProbeIndex;

struct Root {
    std::uint16_t votes;
    std::uint8_t probe, candidate;
};

// Where an anchor puts the probe: rotation, then shift.
struct Placement {
    float cosT, sinT, tx, ty, theta;
};

// The best-voted minutia pairs, most votes first; among equal votes the pair earlier in (probe, candidate) order.
void findRoots(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index,
               const MatcherParameters& p, std::vector<Root>& roots);

// Probe minutiae with some candidate minutia in pairing reach under the placement that anchors the probe minutia
// `anchor`: a cheap upper bound of the pairs, enough to rank the anchors.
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
