#include "fingerprint/engine/Scoring.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fingerprint/engine/FlowAgreement.h"
#include "fingerprint/engine/FlowLanes.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/PeriodAgreement.h"
#include "fingerprint/engine/ProbeIndex.h"
#include "fingerprint/engine/Simd.h"
#include "fingerprint/engine/Support.h"

namespace gp::engine {

namespace {

// The minutiae of each print that land on the other under the alignment: on its flow cells with a direction where
// both prints have flow, else inside its minutiae hull.
void countOverlap(const Alignment& al, const MatchModel& candidate, const MatchModel& probe, const Pairs& pairs,
                  MatchDetail& d)
{
    const bool flow = !probe.flow.empty() && !candidate.flow.empty();
    float st, ct;
    maths::sincos(-al.theta, st, ct);
    std::size_t i = 0, j = 0;
#if GP_SSE2
    // Four minutiae at a time where both prints have flow, with the same operations as below.
    if (flow) {
        __m128i inside = _mm_setzero_si128();
        for (; i + 4 <= probe.minutiae.size(); i += 4)
            inside = _mm_add_epi32(
                inside, onFlow(candidate, _mm_loadu_ps(pairs.px.data() + i), _mm_loadu_ps(pairs.py.data() + i)));
        d.probeOverlap += laneSum(inside);
        inside = _mm_setzero_si128();
        static_assert(sizeof(MatchMinutia) == 4 * sizeof(float) && offsetof(MatchMinutia, y) == sizeof(float));
        const __m128 vCt = _mm_set1_ps(ct), vSt = _mm_set1_ps(st), vTx = _mm_set1_ps(al.tx), vTy = _mm_set1_ps(al.ty);
        for (; j + 4 <= candidate.minutiae.size(); j += 4) {
            const float* const m = &candidate.minutiae[j].x;
            __m128 mx = _mm_loadu_ps(m), my = _mm_loadu_ps(m + 4), m2 = _mm_loadu_ps(m + 8), m3 = _mm_loadu_ps(m + 12);
            _MM_TRANSPOSE4_PS(mx, my, m2, m3);
            const __m128 dx = _mm_sub_ps(mx, vTx), dy = _mm_sub_ps(my, vTy);
            const __m128 x = _mm_sub_ps(_mm_mul_ps(vCt, dx), _mm_mul_ps(vSt, dy));
            const __m128 y = _mm_add_ps(_mm_mul_ps(vSt, dx), _mm_mul_ps(vCt, dy));
            inside = _mm_add_epi32(inside, onFlow(probe, x, y));
        }
        d.candidateOverlap += laneSum(inside);
    }
#endif
    for (; i < probe.minutiae.size(); ++i)
        d.probeOverlap +=
            flow ? candidate.flowAt(pairs.px[i], pairs.py[i]) != 0 : candidate.inside(pairs.px[i], pairs.py[i]);
    for (; j < candidate.minutiae.size(); ++j) {
        const MatchMinutia& m = candidate.minutiae[j];
        const float dx = m.x - al.tx, dy = m.y - al.ty;
        const float x = ct * dx - st * dy, y = st * dx + ct * dy;
        d.candidateOverlap += flow ? probe.flowAt(x, y) != 0 : probe.inside(x, y);
    }
}

// The pairs as the score counts them, each by how close its minutiae lie: 1 + pairCloseness * (1 - cost), the cost
// being the distance and the angle gap as shares of their tolerances (0 to 2). Chance pairs spread evenly over the
// tolerances (an average cost of about 7/6); true pairs sit closer, even in stretched skin.
double closenessWeightedPairs(const MatcherParameters& p, const Pairs& pairs)
{
    double cost = 0;
    for (const float c : pairs.cost)
        cost += c;
    const auto n = static_cast<double>(pairs.cost.size());
    return n + p.pairCloseness * (n - cost);
}

// The largest factor the period agreement can give.
double periodMost(const MatcherParameters& p)
{
    return std::max(1.0, p.periodMost);
}

// Whether 100 * k^2 / (a * b), k the closeness-weighted pairs, times periodMost() bounds the score, and so does
// the pair term times the supported share's factor times periodMost(): every factor after the pair term but the
// period factor (the supported share and the flow agreement to non-negative powers, the common-area and density
// discounts, the no-flow factor, the cap) is at most 1, the period factor, applied last, is at most periodMost(),
// and rounding is monotonic, so a product with smaller non-negative factors never rounds above the bound.
bool pairTermBounds(const MatcherParameters& p)
{
    return p.supportPower >= 0 && p.flowPower >= 0 && p.noFlowFactor <= 1;
}

// The factor by which the periods' agreement scales the score (1 where either print carries none): at most
// periodMost, which it reaches only over a common area of periodFullCells or more.
double periodFactor(const MatcherParameters& p, const MatchDetail& d)
{
    if (d.periodOverlap == 0)
        return 1.0;
    const double factor =
        std::clamp(maths::exp(p.periodSlope * (p.periodNeutral - d.periodGap)), p.periodLeast, p.periodMost);
    return factor <= 1 ? factor : 1 + (factor - 1) * std::min(1.0, d.periodOverlap / p.periodFullCells);
}

} // namespace

void scoreAlignment(const Alignment& al, const MatchModel& candidate, const MatchModel& probe,
                    const MatcherParameters& p, const Pairs& pairs, double floor, MatchDetail& d)
{
    countOverlap(al, candidate, probe, pairs, d);
    const bool flow = !probe.flow.empty() && !candidate.flow.empty();
    // A handful of pairs in a sliver of overlap happens by chance: the common area counts as at least a share of
    // each print's minutiae. Above maxOverlap the extra minutiae of a noisy print are mostly false ones and no
    // longer count against it.
    auto common = [&](int inside, int count) {
        return std::min(p.maxOverlap, std::max({static_cast<double>(inside), static_cast<double>(p.minOverlap),
                                                p.minOverlapFraction * count}));
    };
    const double a = common(d.probeOverlap, d.probeCount);
    const double b = common(d.candidateOverlap, d.candidateCount);
    const double k = closenessWeightedPairs(p, pairs);
    const double most = periodMost(p);
    if (100.0 * k * k / (a * b) * most <= floor && pairTermBounds(p)) {
        d.score = kNotScored;
        return;
    }
    d.score = 100.0 * k * k / (a * b) * maths::pow(supportedShare(candidate, p, pairs), p.supportPower);
    // The flow agreement, the dearest part, only where the score can still beat the floor.
    if (d.score * most <= floor && pairTermBounds(p)) {
        d.score = kNotScored;
        return;
    }
    if (flow) {
        const ProbeIndex& index = probeIndexOf(probe, p);
        flowAgreement(al, candidate, probe, index, d);
        d.score *= maths::pow(std::max(0.0, (d.flowAgreement - p.flowFloor) / (1.0 - p.flowFloor)), p.flowPower);
        // Chance pairings live in small common areas; genuine ones keep their score once the overlap is large.
        d.score *= std::min(1.0, d.flowOverlap / p.fullOverlapCells);
        // Chance pairs, and so the score they give, grow with the product of both prints' minutiae densities in the
        // common area. Above maxDensity (denser than any real scan we measured: mostly false minutiae) the score is
        // scaled back to what it would be at that density.
        if (d.flowOverlap > 0) {
            const double cells = d.flowOverlap;
            const double density = (d.probeOverlap / cells) * (d.candidateOverlap / cells);
            const double limit = p.maxDensity * p.maxDensity;
            if (density > limit)
                d.score *= limit / density;
        }
        // The periods, only where the score can still beat the floor.
        if (d.score * most <= floor && pairTermBounds(p)) {
            d.score = kNotScored;
            return;
        }
        periodAgreement(al, candidate, index, d);
        d.score *= periodFactor(p, d);
    } else {
        d.score *= p.noFlowFactor;
    }
    d.score = std::min(d.score, 100.0);
}

} // namespace gp::engine
