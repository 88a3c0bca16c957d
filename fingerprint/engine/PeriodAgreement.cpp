#include "fingerprint/engine/PeriodAgreement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/ProbeIndex.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

void periodAgreement(const Alignment& al, const MatchModel& candidate, const ProbeIndex& index, MatchDetail& detail)
{
    if (index.period.empty() || candidate.period.empty())
        return;
    constexpr float cell = static_cast<float>(PeriodGrid::kCell);
    int overlap = 0;
    int gap = 0, probeSum = 0; // in tenths of a pixel: exact, whatever the order
    // One cell of the probe landing on the candidate's cell (cx, cy), both with a period.
    auto add = [&](int own, int cx, int cy) {
        const int other = candidate.period[static_cast<std::size_t>(cy * candidate.periodCols + cx)];
        if (!other)
            return;
        ++overlap;
        gap += std::abs(own - other);
        probeSum += own;
    };
    std::size_t n = 0;
#if GP_SSE2
    // Four cells at a time, placed with the same float operations in the same order as below; the sums are of
    // integers, so taking the cells in groups gives the same result.
    const __m128 vCos = _mm_set1_ps(al.cosT), vSin = _mm_set1_ps(al.sinT), vTx = _mm_set1_ps(al.tx),
                 vTy = _mm_set1_ps(al.ty), vCell = _mm_set1_ps(cell), zero = _mm_setzero_ps();
    for (; n + 4 <= index.period.size(); n += 4) {
        const __m128 px = _mm_loadu_ps(index.periodX.data() + n), py = _mm_loadu_ps(index.periodY.data() + n);
        const __m128 x = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(vCos, px), _mm_mul_ps(vSin, py)), vTx);
        const __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vSin, px), _mm_mul_ps(vCos, py)), vTy);
        const int negative = _mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(x, zero), _mm_cmplt_ps(y, zero)));
        if (negative == 0xf)
            continue;
        alignas(16) std::int32_t cx[4], cy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cx), _mm_cvttps_epi32(_mm_div_ps(x, vCell)));
        _mm_store_si128(reinterpret_cast<__m128i*>(cy), _mm_cvttps_epi32(_mm_div_ps(y, vCell)));
        for (int lane = 0; lane < 4; ++lane)
            if (!(negative >> lane & 1) && cx[lane] < candidate.periodCols && cy[lane] < candidate.periodRows)
                add(index.period[n + static_cast<std::size_t>(lane)], cx[lane], cy[lane]);
    }
#endif
    for (; n < index.period.size(); ++n) {
        const int own = index.period[n];
        // Placed as Alignment::apply places it.
        const float x = al.cosT * index.periodX[n] - al.sinT * index.periodY[n] + al.tx;
        const float y = al.sinT * index.periodX[n] + al.cosT * index.periodY[n] + al.ty;
        if (x < 0 || y < 0)
            continue;
        const int cx = static_cast<int>(x / cell), cy = static_cast<int>(y / cell);
        if (cx < candidate.periodCols && cy < candidate.periodRows)
            add(own, cx, cy);
    }
    detail.periodOverlap = overlap;
    detail.periodGap = overlap ? static_cast<double>(gap) / static_cast<double>(probeSum) : 0.0;
}

} // namespace gp::engine
