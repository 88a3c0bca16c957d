#pragma once

// Internal: the SSE2 twins of MatchModel::flowAt, for the scoring stage's four-at-a-time loops. Each gives in every
// lane exactly what flowAt gives for that lane's point.

#include <cstdint>

#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

#if GP_SSE2
// The lanes of (x, y) that fall on model's flow grid, tested as flowAt tests them (x / 16 as x * 0.0625, exact), as
// a mask; and the offsets of their cells, 0 in the other lanes (so every lane can be read).
inline __m128i flowLaneCells(const MatchModel& model, __m128 x, __m128 y, __m128i& cells)
{
    static_assert((FlowGrid::kCell & (FlowGrid::kCell - 1)) == 0, "scaled by the exact inverse");
    const __m128 zero = _mm_setzero_ps(), scale = _mm_set1_ps(1.0f / FlowGrid::kCell);
    const __m128 ahead = _mm_and_ps(_mm_cmpnlt_ps(x, zero), _mm_cmpnlt_ps(y, zero));
    const __m128i cx = _mm_cvttps_epi32(_mm_mul_ps(x, scale)), cy = _mm_cvttps_epi32(_mm_mul_ps(y, scale));
    const __m128i within = _mm_and_si128(_mm_cmplt_epi32(cx, _mm_set1_epi32(model.flowCols)),
                                         _mm_cmplt_epi32(cy, _mm_set1_epi32(model.flowRows)));
    const __m128i on = _mm_and_si128(_mm_castps_si128(ahead), within);
    // cy * cols + cx as one multiply-add of 16-bit halves: in the lanes that count both are below the grid size.
    const __m128i halves = _mm_or_si128(_mm_and_si128(cy, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(cx, 16));
    cells = _mm_and_si128(on, _mm_madd_epi16(halves, _mm_set1_epi32(model.flowCols | 1 << 16)));
    return on;
}

inline __m128i flowLaneMask(const MatchModel& model, __m128 x, __m128 y, std::int32_t* cells)
{
    __m128i offsets;
    const __m128i on = flowLaneCells(model, x, y, offsets);
    _mm_store_si128(reinterpret_cast<__m128i*>(cells), offsets);
    return on;
}

// 1 in the lanes of (x, y) on a cell of model's flow grid with a direction (flowAt non-zero), 0 in the others.
inline __m128i onFlow(const MatchModel& model, __m128 x, __m128 y)
{
    alignas(16) std::int32_t cells[4];
    const __m128i on = flowLaneMask(model, x, y, cells);
    const std::uint8_t* const flow = model.flow.data(); // off-grid lanes read cell 0 and drop it
    const __m128i b = _mm_setr_epi32(flow[cells[0]], flow[cells[1]], flow[cells[2]], flow[cells[3]]);
    return _mm_andnot_si128(_mm_cmpeq_epi32(b, _mm_setzero_si128()), _mm_and_si128(on, _mm_set1_epi32(1)));
}

// The sum of the four lanes.
inline int laneSum(__m128i v)
{
    alignas(16) std::int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}
#endif

} // namespace gp::engine
