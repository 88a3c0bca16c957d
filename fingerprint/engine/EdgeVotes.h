#pragma once

// Internal: the vote that starts a comparison. Each pair of neighbour edges, one of each print, whose lengths and
// relative angles agree votes for the two minutia pairs at its ends. Runs on the probe's edges filed by key
// (ProbeIndex), built once and reused for every template the probe meets.

#include <cstdint>
#include <span>

namespace gp::engine {

struct MatchModel;
struct ProbeIndex;

// The votes of every (probe minutia i, candidate minutia j) cell, filed by candidate minutia: cell j * probe
// minutiae + i. A per-thread buffer, valid until the thread's next call. The candidate must have edges.
std::span<const std::uint16_t> voteEdges(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index);

} // namespace gp::engine
