#include "fingerprint/engine/Compare.h"

#include "fingerprint/engine/Anchors.h"
#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/ProbeIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "fingerprint/engine/Simd.h"

namespace gp::engine {

namespace {

struct Pairing {
    float cost;
    std::uint8_t probe, candidate;
};

struct Alignment {
    float cosT = 1, sinT = 0, tx = 0, ty = 0, theta = 0;
    float ox = 0, oy = 0; // anchor in the probe, for the distance-dependent tolerance
    void apply(float x, float y, float& outX, float& outY) const
    {
        outX = cosT * x - sinT * y + tx;
        outY = sinT * x + cosT * y + ty;
    }
};

// A pair's candidate minutia and how far it lies from the aligned probe minutia.
struct Residual {
    float x, y, dx, dy, dAngle;
};

// Per-thread buffers reused by every comparison, so the one-to-many search does not allocate.
struct Scratch {
    std::vector<Root> roots;
    std::vector<Pairing> pairings;
    std::vector<float> px, py, pa;
    std::vector<float> tolerance;                   // pairing distance of each probe minutia
    std::array<std::vector<std::int32_t>, 4> cells; // and its candidate grid cells: columns, then rows
    std::vector<std::uint16_t> inReach;             // (probe, candidate) pairs within it
    std::vector<std::uint8_t> probeTaken, candidateTaken;
    std::vector<std::uint8_t> pairedProbe, pairedCandidate; // pairs of the last pairing
    std::vector<float> pairedCost;                          // and how far apart each pair's minutiae lie
    std::vector<Residual> residuals;                        // and where each pair's candidate minutia sits
    std::vector<std::uint8_t> supported;                    // and whether another pair backs it
    std::vector<std::uint8_t> bestProbe, bestCandidate;     // and of the best alignment so far
    std::vector<std::pair<int, std::size_t>> rootPairs;     // pairs found under each root, root index
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

Alignment alignOn(const MatchMinutia& p, const MatchMinutia& c)
{
    Alignment a;
    a.theta = c.angle - p.angle;
    a.cosT = std::cos(a.theta);
    a.sinT = std::sin(a.theta);
    a.tx = c.x - (a.cosT * p.x - a.sinT * p.y);
    a.ty = c.y - (a.sinT * p.x + a.cosT * p.y);
    a.ox = p.x;
    a.oy = p.y;
    return a;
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

// Pairs probe minutiae with candidate minutiae under one alignment, closest first, each used once.
int pairUnder(const Alignment& al, const MatchModel& candidate, const MatchModel& probe, const MatcherParameters& p,
              Scratch& s)
{
    const std::size_t np = probe.minutiae.size();
    s.px.resize(np);
    s.py.resize(np);
    s.pa.resize(np);
    s.tolerance.resize((np + 3) / 4 * 4); // the probe grid reads it four at a time
    for (auto& c : s.cells)
        c.resize(np);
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
                       const float da = angleGap(c.angle, s.pa[i]);
                       if (da > p.pairAngle)
                           return false;
                       const float d = std::sqrt(d2);
                       s.pairings.push_back({d / tolerance + da / p.pairAngle, static_cast<std::uint8_t>(i), j});
                       return false;
                   });
    };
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
        _mm_storeu_ps(s.px.data() + i, x);
        _mm_storeu_ps(s.py.data() + i, y);
        _mm_storeu_ps(s.pa.data() + i, _mm_add_ps(ma, theta));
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
        s.px[i] = x;
        s.py[i] = y;
        s.pa[i] = m.angle + al.theta;
        const float r = std::sqrt((m.x - al.ox) * (m.x - al.ox) + (m.y - al.oy) * (m.y - al.oy));
        const float tolerance = p.pairDistance + p.pairDistanceSlope * r;
        s.tolerance[i] = tolerance;
        s.cells[0][i] = static_cast<int>((x - tolerance) / MatchModel::kCell);
        s.cells[1][i] = static_cast<int>((x + tolerance) / MatchModel::kCell);
        s.cells[2][i] = static_cast<int>((y - tolerance) / MatchModel::kCell);
        s.cells[3][i] = static_cast<int>((y + tolerance) / MatchModel::kCell);
    }
    // The probe's grid finds the candidate minutiae in reach with fewer tests, where every tolerance is within the
    // reach it was built for (always so for a pairing centre among the probe minutiae: an anchor, or the centre of
    // paired ones); it gives the pairs in the order of the visit below.
    const ProbeIndex& index = probeIndexOf(probe, p);
    const bool indexed =
        np > 0 && *std::max_element(s.tolerance.begin(), s.tolerance.begin() + static_cast<std::ptrdiff_t>(np)) <=
                      index.largestTolerance + 0.25f;
    if (indexed) {
        pairsInReach(candidate, probe, index, {al.cosT, al.sinT, al.tx, al.ty, al.theta}, s.tolerance.data(), al.ox,
                     al.oy, p, s.inReach);
        for (const std::uint16_t pair : s.inReach) {
            const std::size_t m = pair >> 8;
            const auto j = static_cast<std::uint8_t>(pair & 0xFF);
            const MatchMinutia& c = candidate.minutiae[j];
            const float dx = c.x - s.px[m], dy = c.y - s.py[m];
            const float d = std::sqrt(dx * dx + dy * dy);
            s.pairings.push_back(
                {d / s.tolerance[m] + angleGap(c.angle, s.pa[m]) / p.pairAngle, static_cast<std::uint8_t>(m), j});
        }
    } else {
        for (i = 0; i < np; ++i)
            pairOne(i, s.px[i], s.py[i], s.tolerance[i], s.cells[0][i], s.cells[1][i], s.cells[2][i], s.cells[3][i]);
    }
    std::sort(s.pairings.begin(), s.pairings.end(), [](const Pairing& a, const Pairing& b) { return a.cost < b.cost; });
    s.probeTaken.assign(np, 0);
    s.candidateTaken.assign(candidate.minutiae.size(), 0);
    s.pairedProbe.clear();
    s.pairedCandidate.clear();
    s.pairedCost.clear();
    int count = 0;
    for (const Pairing& pr : s.pairings) {
        if (s.probeTaken[pr.probe] || s.candidateTaken[pr.candidate])
            continue;
        s.probeTaken[pr.probe] = s.candidateTaken[pr.candidate] = 1;
        ++count;
        s.pairedProbe.push_back(pr.probe);
        s.pairedCandidate.push_back(pr.candidate);
        s.pairedCost.push_back(pr.cost);
    }
    return count;
}

// Least-squares rotation and translation over the paired minutiae.
Alignment refine(const MatchModel& candidate, const MatchModel& probe, const Scratch& s)
{
    const std::size_t n = s.bestProbe.size();
    float pcx = 0, pcy = 0, ccx = 0, ccy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        pcx += probe.minutiae[s.bestProbe[i]].x;
        pcy += probe.minutiae[s.bestProbe[i]].y;
        ccx += candidate.minutiae[s.bestCandidate[i]].x;
        ccy += candidate.minutiae[s.bestCandidate[i]].y;
    }
    const float inv = 1.0f / static_cast<float>(n);
    pcx *= inv;
    pcy *= inv;
    ccx *= inv;
    ccy *= inv;
    float sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const MatchMinutia& a = probe.minutiae[s.bestProbe[i]];
        const MatchMinutia& b = candidate.minutiae[s.bestCandidate[i]];
        const float ax = a.x - pcx, ay = a.y - pcy, bx = b.x - ccx, by = b.y - ccy;
        sxx += ax * bx + ay * by;
        sxy += ax * by - ay * bx;
    }
    Alignment al;
    al.theta = std::atan2(sxy, sxx);
    al.cosT = std::cos(al.theta);
    al.sinT = std::sin(al.theta);
    al.tx = ccx - (al.cosT * pcx - al.sinT * pcy);
    al.ty = ccy - (al.sinT * pcx + al.cosT * pcy);
    al.ox = pcx;
    al.oy = pcy;
    return al;
}

#if GP_SSE2
// The lanes of (x, y) that fall on model's flow grid, tested as flowAt tests them (x / 16 as x * 0.0625, exact), as
// a mask; and the offsets of their cells, 0 in the other lanes (so every lane can be read).
__m128i flowLaneMask(const MatchModel& model, __m128 x, __m128 y, std::int32_t* cells)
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
    _mm_store_si128(reinterpret_cast<__m128i*>(cells),
                    _mm_and_si128(on, _mm_madd_epi16(halves, _mm_set1_epi32(model.flowCols | 1 << 16))));
    return on;
}

// 1 in the lanes of (x, y) on a cell of model's flow grid with a direction (flowAt non-zero), 0 in the others.
__m128i onFlow(const MatchModel& model, __m128 x, __m128 y)
{
    alignas(16) std::int32_t cells[4];
    const __m128i on = flowLaneMask(model, x, y, cells);
    const std::uint8_t* const flow = model.flow.data(); // off-grid lanes read cell 0 and drop it
    const __m128i b = _mm_setr_epi32(flow[cells[0]], flow[cells[1]], flow[cells[2]], flow[cells[3]]);
    return _mm_andnot_si128(_mm_cmpeq_epi32(b, _mm_setzero_si128()), _mm_and_si128(on, _mm_set1_epi32(1)));
}

// The sum of the four lanes.
int laneSum(__m128i v)
{
    alignas(16) std::int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}
#endif

// How well the ridge flow of the two prints agrees where they overlap under the alignment: the probe's cells with a
// direction (listed in row order by its index) placed on the candidate, the sum taken cell by cell in that order.
void flowAgreement(const Alignment& al, const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index,
                   MatchDetail& detail)
{
    if (probe.flow.empty() || candidate.flow.empty())
        return;
    constexpr int steps = FlowGrid::kSteps;
    constexpr float stepAngle = kPi / steps;
    // cos(2 * difference) for every step difference under this rotation, and a zero for cells off the candidate:
    // adding +0 leaves the sum as it is (it starts at +0 and so never becomes -0).
    float byDifference[2 * steps];
    for (int d = -(steps - 1); d <= steps - 1; ++d)
        byDifference[d + steps - 1] = std::cos(2.0f * (static_cast<float>(d) * stepAngle + al.theta));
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
        alignas(16) std::int32_t cells[4];
        __m128i on = flowLaneMask(candidate, x, y, cells);
        if (index.flowCells - n < 4) // the padding adds +0
            on = _mm_and_si128(
                on, _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(index.flowCells - n))));
        // Off-grid lanes read cell 0 and drop it.
        const std::uint8_t* const flow = candidate.flow.data();
        const __m128i b =
            _mm_and_si128(on, _mm_setr_epi32(flow[cells[0]], flow[cells[1]], flow[cells[2]], flow[cells[3]]));
        std::int32_t four;
        std::memcpy(&four, bins + n, sizeof four);
        const __m128i a = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        const __m128i none = _mm_cmpeq_epi32(b, zero);
        overlaps = _mm_add_epi32(overlaps, _mm_andnot_si128(none, one));
        alignas(16) std::int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at),
                        _mm_or_si128(_mm_and_si128(none, offIndex),
                                     _mm_andnot_si128(none, _mm_add_epi32(_mm_sub_epi32(a, b), below))));
        for (std::size_t l = 0; l < 4; ++l)
            sum += byDifference[at[l]];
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

} // namespace

namespace {

// Share of the pairs whose displacement agrees with that of another pair nearby. Skin stretch moves neighbouring
// minutiae together, so genuine pairs come in groups that agree; chance pairs scatter each on its own inside the
// pairing tolerance.
double supportedShare(const MatchModel& candidate, const MatcherParameters& p, Scratch& s)
{
    const std::size_t n = s.pairedProbe.size();
    if (n == 0)
        return 0;
    s.residuals.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const MatchMinutia& c = candidate.minutiae[s.pairedCandidate[k]];
        const std::uint8_t i = s.pairedProbe[k];
        // Brought within half a turn (from below two turns either way; cheaper than std::remainder). That leaves it
        // within the pairing's angle tolerance of zero, so two of these subtract without wrapping.
        float dAngle = c.angle - s.pa[i];
        dAngle = dAngle > kPi ? dAngle - 2 * kPi : dAngle;
        dAngle = dAngle > kPi ? dAngle - 2 * kPi : dAngle;
        dAngle = dAngle < -kPi ? dAngle + 2 * kPi : dAngle;
        dAngle = dAngle < -kPi ? dAngle + 2 * kPi : dAngle;
        s.residuals[k] = {c.x, c.y, c.x - s.px[i], c.y - s.py[i], dAngle};
    }
    const float reach = p.supportReach * p.supportReach, shift = p.supportShift * p.supportShift;
    // Support is mutual (every test gives the same answer with the two pairs swapped), so a pair that backs
    // another is counted without a search of its own, and a pair found unsupported backs nobody.
    s.supported.assign(n, 0);
    int supported = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (s.supported[k]) {
            ++supported;
            continue;
        }
        const Residual& a = s.residuals[k];
        const auto backs = [&](std::size_t j) {
            const Residual& b = s.residuals[j];
            const float x = a.x - b.x, y = a.y - b.y, dx = a.dx - b.dx, dy = a.dy - b.dy;
            return x * x + y * y <= reach && dx * dx + dy * dy <= shift &&
                   std::fabs(a.dAngle - b.dAngle) <= p.supportAngle;
        };
        std::size_t j = 0;
        while (j < k && !(s.supported[j] && backs(j)))
            ++j;
        if (j == k)
            for (j = k + 1; j < n && !backs(j);)
                ++j;
        if (j < n) {
            s.supported[j] = s.supported[k] = 1;
            ++supported;
        }
    }
    return static_cast<double>(supported) / static_cast<double>(n);
}

// The pairs as the score counts them, each by how close its minutiae lie: 1 + pairCloseness * (1 - cost), the cost
// being the distance and the angle gap as shares of their tolerances (0 to 2). Chance pairs spread evenly over the
// tolerances (an average cost of about 7/6); true pairs sit closer, even in stretched skin.
double closenessWeightedPairs(const MatcherParameters& p, const Scratch& s)
{
    double cost = 0;
    for (const float c : s.pairedCost)
        cost += c;
    const auto n = static_cast<double>(s.pairedCost.size());
    return n + p.pairCloseness * (n - cost);
}

// The score of an alignment that was not scored in full: it could not beat the floor it was given.
constexpr double kNotScored = -1.0;
constexpr double kNoFloor = -std::numeric_limits<double>::infinity();

// Whether 100 * k^2 / (a * b), k the closeness-weighted pairs, bounds evaluate's score, and so does that times the
// supported share's factor: every factor after them (the supported share and the flow agreement to non-negative
// powers, the common-area and density discounts, the no-flow factor, the cap) is at most 1, and multiplying a
// non-negative double by at most 1 never rounds it upwards.
bool pairTermBounds(const MatcherParameters& p)
{
    return p.supportPower >= 0 && p.flowPower >= 0 && p.noFlowFactor <= 1;
}

// Scores one alignment: pairs, common area (the other print's flow cells, or its minutiae hull when a record
// carries no flow) and flow agreement. An alignment whose pair term (or that and its supported share) shows that it
// cannot score above `floor` gets kNotScored instead.
MatchDetail evaluate(const Alignment& al, const MatchModel& candidate, const MatchModel& probe,
                     const MatcherParameters& p, Scratch& s, double floor = kNoFloor)
{
    MatchDetail d;
    d.probeCount = static_cast<int>(probe.minutiae.size());
    d.candidateCount = static_cast<int>(candidate.minutiae.size());
    d.paired = pairUnder(al, candidate, probe, p, s);
    if (d.paired < 2)
        return d;
    const bool flow = !probe.flow.empty() && !candidate.flow.empty();
    const float ct = std::cos(-al.theta), st = std::sin(-al.theta);
    std::size_t i = 0, j = 0;
#if GP_SSE2
    // Four minutiae at a time where both prints have flow, with the same operations as below.
    if (flow) {
        __m128i inside = _mm_setzero_si128();
        for (; i + 4 <= probe.minutiae.size(); i += 4)
            inside =
                _mm_add_epi32(inside, onFlow(candidate, _mm_loadu_ps(s.px.data() + i), _mm_loadu_ps(s.py.data() + i)));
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
        d.probeOverlap += flow ? candidate.flowAt(s.px[i], s.py[i]) != 0 : candidate.inside(s.px[i], s.py[i]);
    for (; j < candidate.minutiae.size(); ++j) {
        const MatchMinutia& m = candidate.minutiae[j];
        const float dx = m.x - al.tx, dy = m.y - al.ty;
        const float x = ct * dx - st * dy, y = st * dx + ct * dy;
        d.candidateOverlap += flow ? probe.flowAt(x, y) != 0 : probe.inside(x, y);
    }
    // A handful of pairs in a sliver of overlap happens by chance: the common area counts as at least a share of
    // each print's minutiae. Above maxOverlap the extra minutiae of a noisy print are mostly false ones and no
    // longer count against it.
    auto common = [&](int inside, int count) {
        return std::min(p.maxOverlap, std::max({static_cast<double>(inside), static_cast<double>(p.minOverlap),
                                                p.minOverlapFraction * count}));
    };
    const double a = common(d.probeOverlap, d.probeCount);
    const double b = common(d.candidateOverlap, d.candidateCount);
    const double k = closenessWeightedPairs(p, s);
    if (100.0 * k * k / (a * b) <= floor && pairTermBounds(p)) {
        d.score = kNotScored;
        return d;
    }
    d.score = 100.0 * k * k / (a * b) * std::pow(supportedShare(candidate, p, s), p.supportPower);
    // The flow agreement, the dearest part, only where the score can still beat the floor.
    if (d.score <= floor && pairTermBounds(p)) {
        d.score = kNotScored;
        return d;
    }
    if (flow) {
        flowAgreement(al, candidate, probe, probeIndexOf(probe, p), d);
        d.score *= std::pow(std::max(0.0, (d.flowAgreement - p.flowFloor) / (1.0 - p.flowFloor)), p.flowPower);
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
    } else {
        d.score *= p.noFlowFactor;
    }
    d.score = std::min(d.score, 100.0);
    return d;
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
    Scratch& s = scratch();
    const ProbeIndex& index = probeIndexOf(probe, p);
    // A probe new to this thread (verify, every pair of a set) is likely out of the cache: its tables that every
    // comparison reads whole or at random are asked for at once, not line after line as they are met.
    thread_local std::uint64_t lastProbe = 0;
    if (probe.serial != lastProbe) {
        lastProbe = probe.serial;
        index.prefetch();
        MatchModel::prefetch(probe.minutiae.data(), probe.minutiae.size() * sizeof(MatchMinutia));
        MatchModel::prefetch(probe.flow.data(), probe.flow.size());
    }
    findRoots(candidate, probe, index, p, s.roots);
    // Every anchor is tried with a plain pair count; only the most promising few get the full score.
    const auto scoreRoots = [&](std::size_t first) {
        s.rootPairs.clear();
        for (std::size_t r = first; r < s.roots.size(); ++r) {
            const Root& root = s.roots[r];
            const Alignment al = alignOn(probe.minutiae[root.probe], candidate.minutiae[root.candidate]);
            const int paired =
                reachable(candidate, probe, index, {al.cosT, al.sinT, al.tx, al.ty, al.theta}, root.probe, p);
            if (paired >= 3)
                s.rootPairs.emplace_back(paired, r);
        }
        const std::size_t scored = std::min<std::size_t>(s.rootPairs.size(), static_cast<std::size_t>(p.scoredRoots));
        std::partial_sort(s.rootPairs.begin(), s.rootPairs.begin() + static_cast<std::ptrdiff_t>(scored),
                          s.rootPairs.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        for (std::size_t k = 0; k < scored && best.score < limits.enough; ++k) {
            const Root& root = s.roots[s.rootPairs[k].second];
            const Alignment al = alignOn(probe.minutiae[root.probe], candidate.minutiae[root.candidate]);
            // An anchor that cannot beat a positive best is never taken, so its exact score is not needed. (At a
            // best of zero a pairing with more pairs is taken whatever it scores.)
            const MatchDetail d = evaluate(al, candidate, probe, p, s, best.score > 0 ? best.score : kNoFloor);
            if (d.score > best.score || (best.score == 0 && d.paired > best.paired)) {
                best = d;
                s.bestProbe.swap(s.pairedProbe);
                s.bestCandidate.swap(s.pairedCandidate);
            }
        }
    };
    scoreRoots(0);
    if (best.score >= limits.enough)
        return best;
    // A pair the voted anchors leave in between, partly aligned but short of a match, gets a second chance from
    // the anchors its local descriptors suggest. Clear misses (most impostor pairs) and clear matches skip it.
    if (p.descriptorRoots > 0 && best.score >= p.descriptorFrom && best.score < p.descriptorBelow) {
        const std::size_t voted = s.roots.size();
        addDescriptorRoots(candidate, probe, p, s.roots);
        scoreRoots(voted);
        if (best.score >= limits.enough)
            return best;
    }
    if (best.paired < 3)
        return best;
    // The refined alignment counts only where it beats the best so far and the caller's floor.
    const MatchDetail refined =
        evaluate(refine(candidate, probe, s), candidate, probe, p, s, std::max(best.score, limits.floor));
    if (refined.score > best.score)
        best = refined;
    return best;
}

} // namespace gp::engine
