#include "fingerprint/engine/Reach.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/PairRuns.h"
#include "fingerprint/engine/PerThread.h"
#include "fingerprint/engine/ProbeIndex.h"
#include "fingerprint/engine/ReachPairs.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

namespace {

// A probe minutia placed on the candidate: position, direction, squared pairing tolerance, and the candidate grid
// cells [c0, c1] x [r0, r1] its pairing search covers.
struct Placed {
    float x, y, angle, tolerance2;
    std::int32_t c0, c1, r0, r1;
};

// Per-thread buffers reused by every comparison, so the one-to-many search does not allocate.
struct ReachScratch {
    PairRun run;
    // The pairs each anchor's ranking found in reach, kept for the pairing of the anchors that are then scored
    // (same placement, same tolerances: the same pairs).
    struct Ranked {
        Placement at;
        const float* tolerance;
        std::uint64_t candidate, probe;
        std::vector<std::uint16_t> pairs; // probe << 8 | place in the candidate's filing order
        std::size_t count;
    };
    std::vector<Ranked> ranked;
    std::size_t rankedCount = 0;
};

ReachScratch& scratch()
{
    return perThread<ReachScratch>([] {});
}

// The placement of the probe minutiae on the candidate under one anchor: each probe minutia is placed when a pair
// of it is tested, as most are never tested.
struct Placing {
    const ProbeIndex& index;
    const float* tolerance;
    Placement at;
    int lastCol, lastRow; // of the candidate grid
};

// Probe minutia `n` placed on the candidate, with the candidate grid cells within its tolerance, formed as the
// pairing step forms them.
Placed placeOne(const Placing& g, std::size_t n)
{
    const ProbeIndex& index = g.index;
    const Placement& at = g.at;
    const float x = at.cosT * index.x[n] - at.sinT * index.y[n] + at.tx;
    const float y = at.sinT * index.x[n] + at.cosT * index.y[n] + at.ty;
    const float t = g.tolerance[n];
    return {x,
            y,
            index.angle[n] + at.theta,
            t * t,
            std::max(0, static_cast<int>((x - t) / MatchModel::kCell)),
            std::min(g.lastCol, static_cast<int>((x + t) / MatchModel::kCell)),
            std::max(0, static_cast<int>((y - t) / MatchModel::kCell)),
            std::min(g.lastRow, static_cast<int>((y + t) / MatchModel::kCell))};
}

// Whether the probe minutia `i` and the candidate minutia `m` can pair: the candidate's grid cell inside the
// probe minutia's search cells, within its tolerance and the angle tolerance (the pairing step's own tests).
bool reachOne(const Placing& g, const CandidateAt* candidates, std::size_t i, std::size_t m, float pairAngle)
{
    const Placed q = placeOne(g, i);
    const CandidateAt& c = candidates[m];
    const auto column = static_cast<std::int32_t>(c.cell & 0xFFFF), row = static_cast<std::int32_t>(c.cell >> 16);
    const float dx = c.x - q.x, dy = c.y - q.y;
    return (column >= q.c0) & (column <= q.c1) & (row >= q.r0) & (row <= q.r1) & (dx * dx + dy * dy <= q.tolerance2) &
           (angleGap(c.angle, q.angle) <= pairAngle);
}

#if GP_SSE2
// Four pairs at once, a bit for each that can pair, with the same tests and float operations as reachOne: the
// probe minutiae placed as placeOne places them (x / 8 as x * 0.125, exact), angleGap's min(d, turn - d) as
// _mm_min_ps(turn - d, d), which picks the same value; gaps of two turns or more, which angleGap reduces with fmod,
// go to reachOne.
int reachFour(const Placing& g, const CandidateAt* candidates, const std::uint8_t* probe, const std::uint8_t* candidate,
              float pairAngle)
{
    static_assert(sizeof(CandidateAt) == 16);
    const ProbeIndex& index = g.index;
    auto lanes = [&](const float* v) { return _mm_setr_ps(v[probe[0]], v[probe[1]], v[probe[2]], v[probe[3]]); };
    const __m128 mx = lanes(index.x.data()), my = lanes(index.y.data()), t = lanes(g.tolerance);
    const __m128 cosT = _mm_set1_ps(g.at.cosT), sinT = _mm_set1_ps(g.at.sinT);
    const __m128 qx = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(cosT, mx), _mm_mul_ps(sinT, my)), _mm_set1_ps(g.at.tx));
    const __m128 qy = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sinT, mx), _mm_mul_ps(cosT, my)), _mm_set1_ps(g.at.ty));
    const __m128 qa = _mm_add_ps(lanes(index.angle.data()), _mm_set1_ps(g.at.theta)), qt = _mm_mul_ps(t, t);
    const __m128 toCell = _mm_set1_ps(1.0f / MatchModel::kCell); // a power of two: exact as the division
    auto cellOf = [&](__m128 v) { return _mm_cvttps_epi32(_mm_mul_ps(v, toCell)); };
    auto atLeastZero = [](__m128i v) { return _mm_and_si128(v, _mm_cmpgt_epi32(v, _mm_setzero_si128())); };
    auto atMost = [](__m128i v, int last) {
        const __m128i limit = _mm_set1_epi32(last), over = _mm_cmpgt_epi32(v, limit);
        return _mm_or_si128(_mm_andnot_si128(over, v), _mm_and_si128(over, limit));
    };
    const __m128i c0 = atLeastZero(cellOf(_mm_sub_ps(qx, t))), c1 = atMost(cellOf(_mm_add_ps(qx, t)), g.lastCol),
                  r0 = atLeastZero(cellOf(_mm_sub_ps(qy, t))), r1 = atMost(cellOf(_mm_add_ps(qy, t)), g.lastRow);
    __m128 cx = _mm_loadu_ps(&candidates[candidate[0]].x), cy = _mm_loadu_ps(&candidates[candidate[1]].x),
           ca = _mm_loadu_ps(&candidates[candidate[2]].x), cc = _mm_loadu_ps(&candidates[candidate[3]].x);
    _MM_TRANSPOSE4_PS(cx, cy, ca, cc);
    const __m128 raw = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(ca, qa));
    if (_mm_movemask_ps(_mm_cmpge_ps(raw, _mm_set1_ps(2 * kTurn)))) {
        int reach = 0;
        for (std::size_t l = 0; l < 4; ++l)
            reach |= static_cast<int>(reachOne(g, candidates, probe[l], candidate[l], pairAngle)) << l;
        return reach;
    }
    const __m128 d = _mm_sub_ps(raw, _mm_and_ps(_mm_cmpge_ps(raw, _mm_set1_ps(kTurn)), _mm_set1_ps(kTurn)));
    const __m128 gap = _mm_min_ps(_mm_sub_ps(_mm_set1_ps(kTurn), d), d);
    const __m128 dx = _mm_sub_ps(cx, qx), dy = _mm_sub_ps(cy, qy);
    const __m128 near = _mm_and_ps(_mm_cmple_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), qt),
                                   _mm_cmple_ps(gap, _mm_set1_ps(pairAngle)));
    const __m128i cell = _mm_castps_si128(cc);
    const __m128i column = _mm_and_si128(cell, _mm_set1_epi32(0xFFFF)), row = _mm_srli_epi32(cell, 16);
    const __m128i outside = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi32(column, c0), _mm_cmpgt_epi32(column, c1)),
                                         _mm_or_si128(_mm_cmplt_epi32(row, r0), _mm_cmpgt_epi32(row, r1)));
    return _mm_movemask_ps(_mm_andnot_ps(_mm_castsi128_ps(outside), near));
}
#endif

// Calls use(k, reach) for every gathered pair k, reach telling whether it can pair.
template <class Use>
void testPairs(const PairRun& s, const Placing& g, std::size_t pairs, const MatcherParameters& p, Use&& use)
{
    std::size_t k = 0;
#if GP_SSE2
    // Four at a time to the end of the run, the last four padded with pairs whose results are not used.
    for (; k < pairs; k += 4) {
        const int reach =
            reachFour(g, s.candidateAt.data(), s.pairProbe.data() + k, s.pairCandidate.data() + k, p.pairAngle);
        if (pairs - k >= 4) {
            use(k, (reach & 1) != 0);
            use(k + 1, (reach >> 1 & 1) != 0);
            use(k + 2, (reach >> 2 & 1) != 0);
            use(k + 3, (reach >> 3 & 1) != 0);
        } else {
            for (std::size_t l = 0; l < pairs - k; ++l)
                use(k + l, (reach >> l & 1) != 0);
        }
    }
#endif
    for (; k < pairs; ++k)
        use(k, reachOne(g, s.candidateAt.data(), s.pairProbe[k], s.pairCandidate[k], p.pairAngle));
}

} // namespace

void startRanking()
{
    scratch().rankedCount = 0;
}

int reachable(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index, const Placement& at,
              int anchor, const MatcherParameters& p)
{
    ReachScratch& s = scratch();
    const auto a = static_cast<std::size_t>(anchor);
    const float* const tolerance = index.tolerance.data() + a * index.padded;
    const std::size_t pairs = gatherPairs(candidate, index, at, index.x[a], index.y[a], s.run);
    if (s.ranked.size() <= s.rankedCount)
        s.ranked.resize(s.rankedCount + 1);
    ReachScratch::Ranked& kept = s.ranked[s.rankedCount++];
    kept.at = at;
    kept.tolerance = tolerance;
    kept.candidate = candidate.serial;
    kept.probe = probe.serial;
    growTo(kept.pairs, pairs);
    kept.count = 0;
    std::array<std::uint64_t, 4> found{}; // probe minutiae with a candidate minutia in reach (at most 255)
    static_assert(std::numeric_limits<decltype(s.run.pairProbe)::value_type>::max() < 4 * 64);
    const Placing g{index, tolerance, at, candidate.gridCols - 1, candidate.gridRows - 1};
    testPairs(s.run, g, pairs, p, [&](std::size_t k, bool reach) {
        const std::size_t i = s.run.pairProbe[k];
        found[i / 64] |= std::uint64_t{reach} << (i % 64);
        kept.pairs[kept.count] = static_cast<std::uint16_t>(i << 8 | s.run.filed[s.run.pairCandidate[k]]);
        kept.count += reach;
    });
    int count = 0;
    for (const std::uint64_t bits : found)
        if (bits != 0) // most probes fill the first word only, and a count is a library call without popcnt
            count += std::popcount(bits);
    return count;
}

void pairsInReach(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index, const Placement& at,
                  const float* tolerance, float centreX, float centreY, const MatcherParameters& p,
                  std::vector<std::uint16_t>& pairs)
{
    ReachScratch& s = scratch();
    pairs.clear();
    // An anchor ranked in this comparison under the very same placement and tolerances found these pairs already.
    const auto same = [&](const ReachScratch::Ranked& r) {
        return r.candidate == candidate.serial && r.probe == probe.serial && std::memcmp(&r.at, &at, sizeof at) == 0 &&
               std::memcmp(r.tolerance, tolerance, probe.minutiae.size() * sizeof(float)) == 0;
    };
    const auto ranked =
        std::find_if(s.ranked.begin(), s.ranked.begin() + static_cast<std::ptrdiff_t>(s.rankedCount), same);
    if (ranked != s.ranked.begin() + static_cast<std::ptrdiff_t>(s.rankedCount)) {
        pairs.assign(ranked->pairs.begin(), ranked->pairs.begin() + static_cast<std::ptrdiff_t>(ranked->count));
    } else {
        const std::size_t gathered = gatherPairs(candidate, index, at, centreX, centreY, s.run);
        const Placing g{index, tolerance, at, candidate.gridCols - 1, candidate.gridRows - 1};
        testPairs(s.run, g, gathered, p, [&](std::size_t k, bool reach) {
            if (reach)
                pairs.push_back(
                    static_cast<std::uint16_t>(s.run.pairProbe[k] << 8 | s.run.filed[s.run.pairCandidate[k]]));
        });
    }
    std::sort(pairs.begin(), pairs.end());
    for (std::uint16_t& pair : pairs)
        pair = static_cast<std::uint16_t>((pair & 0xFF00) | candidate.cellItems[pair & 0xFF]);
}

} // namespace gp::engine
