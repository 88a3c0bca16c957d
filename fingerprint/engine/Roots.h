#pragma once

// Internal: the first stage of a comparison. The minutia pairs that the edge vote (EdgeVotes.h) backs most are the
// roots: the anchors the alignment is tried on.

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

// The anchors: of the best-voted minutia pairs (among equal votes the pair earlier in (probe, candidate) order), the
// `roots` best by their votes and the agreement of the others (MatcherParameters::rootPool), best first.
void findRoots(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index,
               const MatcherParameters& p, std::vector<Root>& roots);

} // namespace gp::engine
