#include "fingerprint/engine/ReachPairs.h"

#include <algorithm>

#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/PairRuns.h"
#include "fingerprint/engine/ProbeIndex.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

std::size_t gatherPairs(const MatchModel& candidate, const ProbeIndex& index, const Placement& at, float anchorX,
                        float anchorY, PairRun& s)
{
    const std::size_t nc = candidate.minutiae.size();
    if (s.cellsOf != candidate.serial) {
        // The candidate grid cell of each candidate minutia, as the pairing step files them.
        s.candidateAt.resize(nc);
        s.cx.assign((nc + 3) / 4 * 4, 0.0f);
        s.cy.assign(s.cx.size(), 0.0f);
        for (std::size_t j = 0; j < nc; ++j) {
            const MatchMinutia& c = candidate.minutiae[j];
            s.cx[j] = c.x;
            s.cy[j] = c.y;
            const auto column = static_cast<std::uint32_t>(
                std::clamp(static_cast<int>(c.x / MatchModel::kCell), 0, candidate.gridCols - 1));
            const auto row = static_cast<std::uint32_t>(
                std::clamp(static_cast<int>(c.y / MatchModel::kCell), 0, candidate.gridRows - 1));
            s.candidateAt[j] = {c.x, c.y, c.angle, column | row << 16}; // grids are far narrower than 2^16 cells
        }
        // Where each candidate minutia comes in the grid's filing order, the order the pairing step visits them.
        s.filed.resize(nc);
        for (std::size_t k = 0; k < candidate.cellItems.size(); ++k)
            s.filed[candidate.cellItems[k]] = static_cast<std::uint8_t>(k);
        s.cellsOf = candidate.serial;
    }
    // Each candidate minutia mapped back into the probe, where the grid lists the probe minutiae it may reach. The
    // (probe, candidate) pairs to test are gathered into one run first: a loop per short list would mislead the
    // branch predictor at every list's end.
    const std::size_t outside = static_cast<std::size_t>(index.gridCols * index.gridRows); // an empty cell
    std::size_t room = nc * ProbeIndex::kListCopy + ProbeIndex::kListCopy;
    growTo(s.pairProbe, room);
    growTo(s.pairCandidate, room);
    // The probe cell of each candidate minutia (in the grid level its distance from the anchor calls for).
    auto cellOf = [&](float cx, float cy) {
        const float u = cx - at.tx, v = cy - at.ty;
        const float px = at.cosT * u + at.sinT * v, py = at.cosT * v - at.sinT * u;
        const float qx = px - index.gridX, qy = py - index.gridY;
        const int qc = static_cast<int>(qx / ProbeIndex::kCell), qr = static_cast<int>(qy / ProbeIndex::kCell);
        const bool inside =
            (qx >= 0) & (qy >= 0) & (qc >= 0) & (qr >= 0) & (qc < index.gridCols) & (qr < index.gridRows);
        const float toAnchor = (px - anchorX) * (px - anchorX) + (py - anchorY) * (py - anchorY);
        std::size_t level = 0;
        for (const float limit : index.levelLimit)
            level += toAnchor > limit;
        return level * index.cellStride + (inside ? static_cast<std::size_t>(qr * index.gridCols + qc) : outside);
    };
    growTo(s.listCell, s.cx.size());
    // Held in locals: the vector stores below may alias any memory, so the vectors' own pointers would be read again
    // at every step.
    const float* const cx = s.cx.data();
    const float* const cy = s.cy.data();
    std::uint32_t* const listCell = s.listCell.data();
    const std::uint32_t* const cellStart = index.cellStart.data();
    const std::uint8_t* const cellItems = index.cellItems.data();
    std::size_t j = 0;
#if GP_SSE2
    {
        const __m128 cosT = _mm_set1_ps(at.cosT), sinT = _mm_set1_ps(at.sinT), tx = _mm_set1_ps(at.tx),
                     ty = _mm_set1_ps(at.ty), gridX = _mm_set1_ps(index.gridX), gridY = _mm_set1_ps(index.gridY),
                     ax = _mm_set1_ps(anchorX), ay = _mm_set1_ps(anchorY), zero = _mm_setzero_ps();
        const __m128 toCell = _mm_set1_ps(1.0f / ProbeIndex::kCell); // a power of two: exact as the division
        const __m128i cols = _mm_set1_epi32(index.gridCols), rows = _mm_set1_epi32(index.gridRows),
                      minusOne = _mm_set1_epi32(-1);
        const __m128 colsF = _mm_set1_ps(static_cast<float>(index.gridCols)),
                     strideF = _mm_set1_ps(static_cast<float>(index.cellStride)),
                     outsideF = _mm_set1_ps(static_cast<float>(outside)); // cell numbers are far below 2^24
        const __m128 limit0 = _mm_set1_ps(index.levelLimit[0]), limit1 = _mm_set1_ps(index.levelLimit[1]),
                     limit2 = _mm_set1_ps(index.levelLimit[2]), limit3 = _mm_set1_ps(index.levelLimit[3]);
        const std::size_t padded = s.cx.size();
        for (; j + 4 <= padded; j += 4) {
            const __m128 u = _mm_sub_ps(_mm_loadu_ps(cx + j), tx);
            const __m128 v = _mm_sub_ps(_mm_loadu_ps(cy + j), ty);
            const __m128 px = _mm_add_ps(_mm_mul_ps(cosT, u), _mm_mul_ps(sinT, v));
            const __m128 py = _mm_sub_ps(_mm_mul_ps(cosT, v), _mm_mul_ps(sinT, u));
            const __m128 qx = _mm_sub_ps(px, gridX), qy = _mm_sub_ps(py, gridY);
            const __m128i qc = _mm_cvttps_epi32(_mm_mul_ps(qx, toCell)), qr = _mm_cvttps_epi32(_mm_mul_ps(qy, toCell));
            const __m128 inside =
                _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(qx, zero), _mm_cmpge_ps(qy, zero)),
                           _mm_castsi128_ps(_mm_and_si128(
                               _mm_and_si128(_mm_cmpgt_epi32(qc, minusOne), _mm_cmpgt_epi32(qr, minusOne)),
                               _mm_and_si128(_mm_cmplt_epi32(qc, cols), _mm_cmplt_epi32(qr, rows)))));
            const __m128 dx = _mm_sub_ps(px, ax), dy = _mm_sub_ps(py, ay);
            const __m128 toAnchor = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
            static_assert(ProbeIndex::kLevels == 5);
            const __m128i level =
                _mm_sub_epi32(_mm_sub_epi32(_mm_setzero_si128(), _mm_castps_si128(_mm_cmpgt_ps(toAnchor, limit0))),
                              _mm_add_epi32(_mm_add_epi32(_mm_castps_si128(_mm_cmpgt_ps(toAnchor, limit1)),
                                                          _mm_castps_si128(_mm_cmpgt_ps(toAnchor, limit2))),
                                            _mm_castps_si128(_mm_cmpgt_ps(toAnchor, limit3))));
            const __m128 here = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(qr), colsF), _mm_cvtepi32_ps(qc));
            const __m128 cell = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(level), strideF),
                                           _mm_or_ps(_mm_and_ps(inside, here), _mm_andnot_ps(inside, outsideF)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(listCell + j), _mm_cvttps_epi32(cell));
        }
    }
#endif
    for (; j < nc; ++j)
        listCell[j] = static_cast<std::uint32_t>(cellOf(cx[j], cy[j]));
    // The cell lists: each cell's start is asked for first, for all the minutiae, so that the lookups do not wait
    // for one line after another where the probe's tables are out of the cache.
    for (j = 0; j < nc; ++j)
        fetchAhead(cellStart + listCell[j]);
    std::size_t pairs = 0;
    for (j = 0; j < nc; ++j) {
        const std::size_t cell = listCell[j];
        const std::uint32_t first = cellStart[cell];
        appendList<ProbeIndex::kListCopy>(s.pairProbe, s.pairCandidate, room, pairs, cellItems + first,
                                          cellStart[cell + 1] - first, static_cast<std::uint8_t>(j));
    }
    // Three pairs of real minutiae after the run (it has room for them), so the tests can take the run four at a
    // time to its end.
    if (pairs > 0) {
        std::fill_n(s.pairProbe.data() + pairs, 3, std::uint8_t{0});
        std::fill_n(s.pairCandidate.data() + pairs, 3, std::uint8_t{0});
    }
    return pairs;
}

} // namespace gp::engine
