#include "fingerprint/engine/Compare.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "fingerprint/engine/Alignment.h"
#include "fingerprint/engine/Descriptors.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Pairing.h"
#include "fingerprint/engine/PerThread.h"
#include "fingerprint/engine/ProbeIndex.h"
#include "fingerprint/engine/Reach.h"
#include "fingerprint/engine/Refinement.h"
#include "fingerprint/engine/Roots.h"
#include "fingerprint/engine/Scoring.h"

namespace gp::engine {

namespace {

constexpr double kNoFloor = -std::numeric_limits<double>::infinity();

// Per-thread buffers reused by every comparison, so the one-to-many search does not allocate.
struct CompareScratch {
    std::vector<Root> roots;
    std::vector<Alignment> rootAlignments;              // the alignment each root makes
    std::vector<std::pair<int, std::size_t>> rootPairs; // pairs found under each root, root index
    Pairs pairs;                                        // of the last pairing
    std::vector<std::uint8_t> bestProbe, bestCandidate; // and of the best alignment so far
};

CompareScratch& scratch()
{
    return perThread<CompareScratch>([] {});
}

// A probe new to this thread (verify, every pair of a set) is likely out of the cache: its tables that every
// comparison reads whole or at random are asked for at once, not line after line as they are met.
void fetchProbe(const MatchModel& probe, const ProbeIndex& index)
{
    thread_local std::uint64_t lastProbe = 0;
    if (probe.serial == lastProbe)
        return;
    lastProbe = probe.serial;
    index.prefetch();
    MatchModel::prefetch(probe.minutiae.data(), probe.minutiae.size() * sizeof(MatchMinutia));
    MatchModel::prefetch(probe.flow.data(), probe.flow.size());
}

// Pairs and scores one alignment.
MatchDetail evaluate(const Alignment& al, const MatchModel& candidate, const MatchModel& probe,
                     const MatcherParameters& p, Pairs& pairs, double floor)
{
    MatchDetail d;
    d.probeCount = static_cast<int>(probe.minutiae.size());
    d.candidateCount = static_cast<int>(candidate.minutiae.size());
    d.paired = pairUnder(al, candidate, probe, p, pairs);
    if (d.paired >= 2)
        scoreAlignment(al, candidate, probe, p, pairs, floor, d);
    return d;
}

// Tries the roots from `first` on: every one is ranked by its reach (a plain pair count), and only the most
// promising few are paired and scored in full, into best (with its pairs) until it reaches `enough`.
void tryRoots(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index, const MatcherParameters& p,
              std::size_t first, double enough, CompareScratch& s, MatchDetail& best)
{
    s.rootPairs.clear();
    s.rootAlignments.resize(s.roots.size());
    for (std::size_t r = first; r < s.roots.size(); ++r) {
        const Root& root = s.roots[r];
        const Alignment& al = s.rootAlignments[r] =
            alignOn(probe.minutiae[root.probe], candidate.minutiae[root.candidate]);
        const int paired = reachable(candidate, probe, index, al.placement(), root.probe, p);
        if (paired >= 3)
            s.rootPairs.emplace_back(paired, r);
    }
    const std::size_t scored = std::min<std::size_t>(s.rootPairs.size(), static_cast<std::size_t>(p.scoredRoots));
    std::partial_sort(s.rootPairs.begin(), s.rootPairs.begin() + static_cast<std::ptrdiff_t>(scored), s.rootPairs.end(),
                      [](const auto& x, const auto& y) { return x.first > y.first; });
    for (std::size_t k = 0; k < scored && best.score < enough; ++k) {
        const Alignment& al = s.rootAlignments[s.rootPairs[k].second];
        // An anchor that cannot beat a positive best is never taken, so its exact score is not needed. (At a best
        // of zero a pairing with more pairs is taken whatever it scores.)
        const MatchDetail d = evaluate(al, candidate, probe, p, s.pairs, best.score > 0 ? best.score : kNoFloor);
        if (d.score > best.score || (best.score == 0 && d.paired > best.paired)) {
            best = d;
            s.bestProbe.swap(s.pairs.probe);
            s.bestCandidate.swap(s.pairs.candidate);
        }
    }
}

} // namespace

MatchDetail compare(const MatchModel& candidate, const MatchModel& probe, const MatcherParameters& p,
                    const CompareLimits& limits)
{
    MatchDetail best;
    best.probeCount = static_cast<int>(probe.minutiae.size());
    best.candidateCount = static_cast<int>(candidate.minutiae.size());
    if (best.probeCount < 3 || best.candidateCount < 3)
        return best;
    CompareScratch& s = scratch();
    const ProbeIndex& index = probeIndexOf(probe, p);
    fetchProbe(probe, index);
    startRanking();
    findRoots(candidate, probe, index, p, s.roots);
    tryRoots(candidate, probe, index, p, 0, limits.enough, s, best);
    if (best.score >= limits.enough)
        return best;
    // A pair the voted anchors leave in between, partly aligned but short of a match, gets a second chance from
    // the anchors its local descriptors suggest. Clear misses (most impostor pairs) and clear matches skip it.
    if (p.descriptorRoots > 0 && best.score >= p.descriptorFrom && best.score < p.descriptorBelow) {
        const std::size_t voted = s.roots.size();
        addDescriptorRoots(candidate, probe, p, s.roots);
        tryRoots(candidate, probe, index, p, voted, limits.enough, s, best);
        if (best.score >= limits.enough)
            return best;
    }
    if (best.paired < 3)
        return best;
    // Each refined alignment counts only where it beats the best so far; the next round starts from its pairs.
    // Whether a round beats the best decides whether another is tried, so only the last round may leave unscored
    // what cannot beat the caller's floor: the result is then the same whatever the floor. Without flow on both
    // prints nothing checks a fit that chance pairs pulled their way, so such a pair is refined once.
    const bool flow = !probe.flow.empty() && !candidate.flow.empty();
    const int rounds = flow ? p.refinements : 1;
    for (int round = 0; round < rounds && best.paired >= 3; ++round) {
        const double floor = round + 1 < rounds ? best.score : std::max(best.score, limits.floor);
        const MatchDetail refined =
            evaluate(refine(candidate, probe, s.bestProbe, s.bestCandidate), candidate, probe, p, s.pairs, floor);
        if (refined.score <= best.score)
            break;
        best = refined;
        s.bestProbe.swap(s.pairs.probe);
        s.bestCandidate.swap(s.pairs.candidate);
    }
    return best;
}

} // namespace gp::engine
