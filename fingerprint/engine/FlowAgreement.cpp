#include "fingerprint/engine/FlowAgreement.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "fingerprint/engine/FlowLanes.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/ProbeIndex.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

namespace {

// cos and sin of 2 d pi / FlowGrid::kSteps for every step difference d of two flow cells, -(kSteps - 1) to
// kSteps - 1.
struct StepTurns {
    std::array<double, 2 * FlowGrid::kSteps - 1> cos{}, sin{};
    StepTurns()
    {
        for (int d = -(FlowGrid::kSteps - 1); d <= FlowGrid::kSteps - 1; ++d) {
            const auto k = static_cast<std::size_t>(d + FlowGrid::kSteps - 1);
            maths::sincos(2.0 * d * std::numbers::pi / FlowGrid::kSteps, sin[k], cos[k]);
        }
    }
};

} // namespace

void flowAgreement(const Alignment& al, const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index,
                   MatchDetail& detail)
{
    if (probe.flow.empty() || candidate.flow.empty())
        return;
    constexpr int steps = FlowGrid::kSteps;
    // cos(2 * difference) for every step difference under this rotation, as cos(2 d step + 2 theta) from the turns
    // of the steps, and a zero for cells off the candidate: adding +0 leaves the sum as it is (it starts at +0 and so
    // never becomes -0).
    static const StepTurns turns;
    double sin2, cos2;
    maths::sincos(2.0 * static_cast<double>(al.theta), sin2, cos2);
    float byDifference[2 * steps];
    for (std::size_t k = 0; k < turns.cos.size(); ++k)
        byDifference[k] = static_cast<float>(turns.cos[k] * cos2 - turns.sin[k] * sin2);
    constexpr int off = 2 * steps - 1;
    byDifference[off] = 0.0f;
    const std::uint8_t* const bins = index.flowBin.data();
    int overlap = 0;
    float sum = 0;
    // One cell, placed at (x, y) as Alignment::apply places it: (cos * cx - sin * cy) + tx.
    const auto add = [&](std::uint8_t a, std::uint8_t b) {
        overlap += b != 0;
        sum += byDifference[b != 0 ? a - b + steps - 1 : off];
    };
    std::size_t n = 0;
#if GP_SSE2
    // Four cells at a time: the table index of each found as add() finds it, then the four added in turn.
    const __m128 cosT = _mm_set1_ps(al.cosT), sinT = _mm_set1_ps(al.sinT), tx = _mm_set1_ps(al.tx),
                 ty = _mm_set1_ps(al.ty);
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi32(1), offIndex = _mm_set1_epi32(off),
                  below = _mm_set1_epi32(steps - 1);
    __m128i overlaps = zero;
    for (; n < index.flowCells; n += 4) { // the lists are padded to four
        const __m128 cx = _mm_loadu_ps(index.flowX.data() + n), cy = _mm_loadu_ps(index.flowY.data() + n);
        const __m128 x = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(cosT, cx), _mm_mul_ps(sinT, cy)), tx);
        const __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sinT, cx), _mm_mul_ps(cosT, cy)), ty);
        __m128i cells;
        __m128i on = flowLaneCells(candidate, x, y, cells);
        if (index.flowCells - n < 4) // the padding adds +0
            on = _mm_and_si128(
                on, _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(index.flowCells - n))));
        // Off-grid lanes read cell 0 and drop it.
        const std::uint8_t* const flow = candidate.flow.data();
        const Lanes cell = lanesOf(cells);
        const __m128i b = _mm_and_si128(on, _mm_setr_epi32(flow[cell.l0], flow[cell.l1], flow[cell.l2], flow[cell.l3]));
        std::int32_t four;
        std::memcpy(&four, bins + n, sizeof four);
        const __m128i a = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        const __m128i none = _mm_cmpeq_epi32(b, zero);
        overlaps = _mm_add_epi32(overlaps, _mm_andnot_si128(none, one));
        const Lanes at = lanesOf(_mm_or_si128(_mm_and_si128(none, offIndex),
                                              _mm_andnot_si128(none, _mm_add_epi32(_mm_sub_epi32(a, b), below))));
        sum += byDifference[at.l0]; // in lane order, one after the other
        sum += byDifference[at.l1];
        sum += byDifference[at.l2];
        sum += byDifference[at.l3];
    }
    overlap += laneSum(overlaps);
#endif
    for (; n < index.flowCells; ++n) {
        const float x = al.cosT * index.flowX[n] - al.sinT * index.flowY[n] + al.tx;
        const float y = al.sinT * index.flowX[n] + al.cosT * index.flowY[n] + al.ty;
        add(bins[n], candidate.flowAt(x, y));
    }
    detail.flowOverlap = overlap;
    detail.flowAgreement = overlap ? sum / static_cast<float>(overlap) : 0.0;
    detail.probeFlowArea = probe.flowArea;
    detail.candidateFlowArea = candidate.flowArea;
}

} // namespace gp::engine
