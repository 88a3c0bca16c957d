#pragma once

// Internal: the pairs the reach stage tests under one placement. Each candidate minutia is mapped back into the
// probe, where the probe index's grid lists the probe minutiae it may reach.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fingerprint/engine/Alignment.h"

namespace gp::engine {

struct MatchModel;
struct ProbeIndex;

// A candidate minutia and its grid cell (column in the low, row in the high half).
struct CandidateAt {
    float x, y, angle;
    std::uint32_t cell;
};

// One placement's run of (probe, candidate) minutia pairs to test, and the tables of the candidate it came from.
struct PairRun {
    std::uint64_t cellsOf = 0;                          // serial of the candidate whose cells are below
    std::vector<CandidateAt> candidateAt;               // each candidate minutia with its grid cell
    std::vector<float> cx, cy;                          // and its position (padded to four)
    std::vector<std::uint32_t> listCell;                // the probe grid cell it falls in
    std::vector<std::uint8_t> pairProbe, pairCandidate; // minutia pairs to test
    std::vector<std::uint8_t> filed;                    // each candidate minutia's place in its grid's order
};

// Maps the candidate minutiae back into the probe grid (in the grid level of their distance from the probe point
// (anchorX, anchorY)) and gathers the (probe, candidate) pairs the grid leaves to test into the run; returns how
// many. Three more pairs of real minutiae follow them, so the tests can take the run four at a time to its end.
std::size_t gatherPairs(const MatchModel& candidate, const ProbeIndex& index, const Placement& at, float anchorX,
                        float anchorY, PairRun& s);

} // namespace gp::engine
