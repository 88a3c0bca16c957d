#include "fingerprint/engine/Pairing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>

#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/PerThread.h"
#include "fingerprint/engine/ProbeIndex.h"
#include "fingerprint/engine/Reach.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

namespace {

struct Pairing {
    float cost;
    std::uint8_t probe, candidate;
};

// Per-thread buffers reused by every comparison, so the one-to-many search does not allocate.
struct PairingScratch {
    std::vector<Pairing> pairings;
    std::vector<float> tolerance;                   // pairing distance of each probe minutia
    std::array<std::vector<std::int32_t>, 4> cells; // and its candidate grid cells: columns, then rows
    std::vector<std::uint16_t> inReach;             // (probe, candidate) pairs within it
    std::vector<std::uint8_t> probeTaken, candidateTaken;
};

PairingScratch& scratch()
{
    return perThread<PairingScratch>([] {});
}

// Places the probe minutiae on the candidate, with each one's pairing tolerance (growing with its distance from
// the alignment's anchor) and the candidate grid cells that tolerance covers.
void placeProbe(const Alignment& al, const MatchModel& probe, const MatcherParameters& p, Pairs& out, PairingScratch& s)
{
    const std::size_t np = probe.minutiae.size();
    out.px.resize(np);
    out.py.resize(np);
    out.pa.resize(np);
    s.tolerance.resize((np + 3) / 4 * 4); // the probe grid reads it four at a time
    for (auto& c : s.cells)
        c.resize(np);
    std::size_t i = 0;
#if GP_SSE2
    // Four probe minutiae placed at a time, with the same operations as below (x / 16 as x * 0.0625, exact).
    static_assert(sizeof(MatchMinutia) == 4 * sizeof(float) && offsetof(MatchMinutia, angle) == 2 * sizeof(float));
    const __m128 cosT = _mm_set1_ps(al.cosT), sinT = _mm_set1_ps(al.sinT), tx = _mm_set1_ps(al.tx),
                 ty = _mm_set1_ps(al.ty), theta = _mm_set1_ps(al.theta), ox = _mm_set1_ps(al.ox),
                 oy = _mm_set1_ps(al.oy), base = _mm_set1_ps(p.pairDistance), slope = _mm_set1_ps(p.pairDistanceSlope),
                 scale = _mm_set1_ps(1.0f / MatchModel::kCell);
    for (; i + 4 <= np; i += 4) {
        const float* const m = &probe.minutiae[i].x;
        __m128 mx = _mm_loadu_ps(m), my = _mm_loadu_ps(m + 4), ma = _mm_loadu_ps(m + 8), rest = _mm_loadu_ps(m + 12);
        _MM_TRANSPOSE4_PS(mx, my, ma, rest);
        const __m128 x = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(cosT, mx), _mm_mul_ps(sinT, my)), tx);
        const __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sinT, mx), _mm_mul_ps(cosT, my)), ty);
        _mm_storeu_ps(out.px.data() + i, x);
        _mm_storeu_ps(out.py.data() + i, y);
        _mm_storeu_ps(out.pa.data() + i, _mm_add_ps(ma, theta));
        const __m128 ex = _mm_sub_ps(mx, ox), ey = _mm_sub_ps(my, oy);
        const __m128 r = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)));
        const __m128 tol = _mm_add_ps(base, _mm_mul_ps(slope, r));
        _mm_storeu_ps(s.tolerance.data() + i, tol);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.cells[0].data() + i),
                         _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(x, tol), scale)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.cells[1].data() + i),
                         _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(x, tol), scale)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.cells[2].data() + i),
                         _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(y, tol), scale)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.cells[3].data() + i),
                         _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(y, tol), scale)));
    }
#endif
    for (; i < np; ++i) {
        const MatchMinutia& m = probe.minutiae[i];
        float x, y;
        al.apply(m.x, m.y, x, y);
        out.px[i] = x;
        out.py[i] = y;
        out.pa[i] = m.angle + al.theta;
        const float r = std::sqrt((m.x - al.ox) * (m.x - al.ox) + (m.y - al.oy) * (m.y - al.oy));
        const float tolerance = p.pairDistance + p.pairDistanceSlope * r;
        s.tolerance[i] = tolerance;
        s.cells[0][i] = static_cast<int>((x - tolerance) / MatchModel::kCell);
        s.cells[1][i] = static_cast<int>((x + tolerance) / MatchModel::kCell);
        s.cells[2][i] = static_cast<int>((y - tolerance) / MatchModel::kCell);
        s.cells[3][i] = static_cast<int>((y + tolerance) / MatchModel::kCell);
    }
}

// Visits the candidate minutiae filed in grid cells [c0, c1] x [r0, r1], row by row and in cell order, until
// visit returns true. The row masks let it skip the empty cells, which are most of them.
template <class Visit> void visitCells(const MatchModel& candidate, int c0, int c1, int r0, int r1, Visit&& visit)
{
    if (c0 > c1)
        return;
    if (!candidate.rowMask.empty()) {
        const std::uint64_t range = (~std::uint64_t{0} >> (63 - (c1 - c0))) << c0;
        for (int gy = r0; gy <= r1; ++gy) {
            std::uint64_t bits = candidate.rowMask[static_cast<std::size_t>(gy)] & range;
            while (bits) {
                const int gx = std::countr_zero(bits);
                bits &= bits - 1;
                const auto cell = static_cast<std::size_t>(gy * candidate.gridCols + gx);
                for (std::uint16_t k = candidate.cellStart[cell]; k < candidate.cellStart[cell + 1]; ++k)
                    if (visit(candidate.cellItems[k]))
                        return;
            }
        }
        return;
    }
    for (int gy = r0; gy <= r1; ++gy)
        for (int gx = c0; gx <= c1; ++gx) {
            const auto cell = static_cast<std::size_t>(gy * candidate.gridCols + gx);
            for (std::uint16_t k = candidate.cellStart[cell]; k < candidate.cellStart[cell + 1]; ++k)
                if (visit(candidate.cellItems[k]))
                    return;
        }
}

// Every (probe, candidate) pair within the tolerances, with its cost, into s.pairings.
void findCandidates(const Alignment& al, const MatchModel& candidate, const MatchModel& probe,
                    const MatcherParameters& p, const Pairs& out, PairingScratch& s)
{
    const std::size_t np = probe.minutiae.size();
    s.pairings.clear();
    // Candidate minutiae in the cells [c0, c1] x [r0, r1] around probe minutia i, placed at (x, y).
    const auto pairOne = [&](std::size_t i, float x, float y, float tolerance, int c0, int c1, int r0, int r1) {
        visitCells(candidate, std::max(0, c0), std::min(candidate.gridCols - 1, c1), std::max(0, r0),
                   std::min(candidate.gridRows - 1, r1), [&](std::uint8_t j) {
                       const MatchMinutia& c = candidate.minutiae[j];
                       const float dx = c.x - x, dy = c.y - y;
                       const float d2 = dx * dx + dy * dy;
                       if (d2 > tolerance * tolerance)
                           return false;
                       const float da = angleGap(c.angle, out.pa[i]);
                       if (da > p.pairAngle)
                           return false;
                       const float d = std::sqrt(d2);
                       s.pairings.push_back({d / tolerance + da / p.pairAngle, static_cast<std::uint8_t>(i), j});
                       return false;
                   });
    };
    // The probe's grid finds the candidate minutiae in reach with fewer tests, where every tolerance is within the
    // reach it was built for (always so for a pairing centre among the probe minutiae: an anchor, or the centre of
    // paired ones); it gives the pairs in the order of the visit below.
    const ProbeIndex& index = probeIndexOf(probe, p);
    const bool indexed =
        np > 0 && *std::max_element(s.tolerance.begin(), s.tolerance.begin() + static_cast<std::ptrdiff_t>(np)) <=
                      index.largestTolerance + 0.25f;
    if (indexed) {
        pairsInReach(candidate, probe, index, al.placement(), s.tolerance.data(), al.ox, al.oy, p, s.inReach);
        for (const std::uint16_t pair : s.inReach) {
            const std::size_t m = pair >> 8;
            const auto j = static_cast<std::uint8_t>(pair & 0xFF);
            const MatchMinutia& c = candidate.minutiae[j];
            const float dx = c.x - out.px[m], dy = c.y - out.py[m];
            const float d = std::sqrt(dx * dx + dy * dy);
            s.pairings.push_back(
                {d / s.tolerance[m] + angleGap(c.angle, out.pa[m]) / p.pairAngle, static_cast<std::uint8_t>(m), j});
        }
    } else {
        for (std::size_t i = 0; i < np; ++i)
            pairOne(i, out.px[i], out.py[i], s.tolerance[i], s.cells[0][i], s.cells[1][i], s.cells[2][i],
                    s.cells[3][i]);
    }
}

} // namespace

int pairUnder(const Alignment& al, const MatchModel& candidate, const MatchModel& probe, const MatcherParameters& p,
              Pairs& out)
{
    PairingScratch& s = scratch();
    placeProbe(al, probe, p, out, s);
    findCandidates(al, candidate, probe, p, out, s);
    // The closest pairs first, each minutia used once.
    std::sort(s.pairings.begin(), s.pairings.end(), [](const Pairing& a, const Pairing& b) { return a.cost < b.cost; });
    s.probeTaken.assign(probe.minutiae.size(), 0);
    s.candidateTaken.assign(candidate.minutiae.size(), 0);
    out.probe.clear();
    out.candidate.clear();
    out.cost.clear();
    int count = 0;
    for (const Pairing& pr : s.pairings) {
        if (s.probeTaken[pr.probe] || s.candidateTaken[pr.candidate])
            continue;
        s.probeTaken[pr.probe] = s.candidateTaken[pr.candidate] = 1;
        ++count;
        out.probe.push_back(pr.probe);
        out.candidate.push_back(pr.candidate);
        out.cost.push_back(pr.cost);
    }
    return count;
}

} // namespace gp::engine
