#include "fingerprint/engine/Anchors.h"

#include "fingerprint/engine/Angles.h"

#include "fingerprint/engine/Simd.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/ProbeIndex.h"

namespace gp::engine {

namespace {

// A probe minutia placed on the candidate: position, direction, squared pairing tolerance, and the candidate grid
// cells [c0, c1] x [r0, r1] its pairing search covers.
struct Placed {
    float x, y, angle, tolerance2;
    std::int32_t c0, c1, r0, r1;
};

// A candidate minutia and its grid cell (column in the low, row in the high half).
struct CandidateAt {
    float x, y, angle;
    std::uint32_t cell;
};

// A candidate edge with the vote columns of its two ends.
struct EdgeAt {
    float length;
    std::uint32_t fromColumn, toColumn;
    std::uint8_t relFrom, relTo;
    std::uint8_t twin; // 1 when the edge stands for its reverse too
    std::uint8_t unused = 0;
};

// Per-thread buffers reused by every comparison, so the one-to-many search does not allocate.
struct AnchorScratch {
    std::vector<std::uint16_t> votes;
    std::vector<EdgeAt> edgeAt;
    std::vector<std::uint32_t> edgeKey, edgeCount;           // each candidate edge's key list: where, how long
    std::vector<std::uint16_t> pairProbe16, pairCandidate16; // edge pairs to test
    std::vector<std::uint32_t> rootKeys;                     // the best vote cells so far
    std::uint64_t cellsOf = 0;                               // serial of the candidate whose cells are below
    std::vector<CandidateAt> candidateAt;                    // each candidate minutia with its grid cell
    std::vector<float> cx, cy;                               // and its position (padded to four)
    std::vector<std::uint32_t> listCell;                     // the probe grid cell it falls in (then its list)
    std::vector<std::uint32_t> listCount;                    // and how long that cell's list is
    std::vector<std::uint8_t> pairProbe, pairCandidate;      // minutia pairs to test
    std::vector<std::uint8_t> filed;                         // each candidate minutia's place in its grid's order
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

// Asks for the cache line holding `at`, not waiting for it.
inline void fetchAhead(const void* at)
{
#if GP_SSE2
    _mm_prefetch(static_cast<const char*>(at), _MM_HINT_T0);
#else
    static_cast<void>(at);
#endif
}

AnchorScratch& scratch()
{
    thread_local AnchorScratch s;
    return s;
}

// Makes `v` at least n long. The buffers only grow, so that a comparison does not clear what the next one
// overwrites anyway.
template <class T> void growTo(std::vector<T>& v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
}

// Appends one padded list (list[0, count)) to a run of pairs to test, every item paired with `owner`. The first
// Copy slots are copied whole, so the short lists, most of them, take no loop; the run has `room` for them. A
// longer list gets room on top, so every later owner still has its slots.
template <std::size_t Copy, class Item, class Owner>
void appendList(std::vector<Item>& items, std::vector<Owner>& owners, std::size_t& room, std::size_t& pairs,
                const Item* list, std::uint32_t count, Owner owner)
{
    std::memcpy(items.data() + pairs, list, Copy * sizeof(Item));
    std::fill_n(owners.data() + pairs, Copy, owner);
    if (count <= Copy) {
        pairs += count;
        return;
    }
    room += count;
    growTo(items, room);
    growTo(owners, room);
    for (std::uint32_t k = 0; k < count; ++k, ++pairs) {
        items[pairs] = list[k];
        owners[pairs] = owner;
    }
}

#if GP_SSE2
// Four (probe edge, candidate edge) pairs tested and voted at once, with the same tests as the one-pair loop in
// findRoots (the length gap as the same float subtraction, its magnitude by clearing the sign, exact).
void voteFour(const ProbeIndex::Edge* probeEdges, const EdgeAt* edgeAt, const std::uint16_t* probe,
              const std::uint16_t* candidate, int span, std::uint16_t* votes)
{
    static_assert(sizeof(ProbeIndex::Edge) == 16 && offsetof(ProbeIndex::Edge, from) == 8 &&
                  offsetof(ProbeIndex::Edge, relFrom) == 10 && offsetof(ProbeIndex::Edge, lowFrom) == 12 &&
                  offsetof(ProbeIndex::Edge, weight) == 14);
    static_assert(sizeof(EdgeAt) == 16 && offsetof(EdgeAt, fromColumn) == 4 && offsetof(EdgeAt, toColumn) == 8 &&
                  offsetof(EdgeAt, relFrom) == 12 && offsetof(EdgeAt, relTo) == 13 && offsetof(EdgeAt, twin) == 14);
    auto row = [](const void* at) { return _mm_loadu_ps(static_cast<const float*>(at)); };
    __m128 eLength = row(probeEdges + probe[0]), eTolerance = row(probeEdges + probe[1]),
           eEnds = row(probeEdges + probe[2]), eLow = row(probeEdges + probe[3]);
    _MM_TRANSPOSE4_PS(eLength, eTolerance, eEnds, eLow);
    __m128 cLength = row(edgeAt + candidate[0]), cFrom = row(edgeAt + candidate[1]), cTo = row(edgeAt + candidate[2]),
           cBytes = row(edgeAt + candidate[3]);
    _MM_TRANSPOSE4_PS(cLength, cFrom, cTo, cBytes);
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i ends = _mm_castps_si128(eEnds), low = _mm_castps_si128(eLow), bytes = _mm_castps_si128(cBytes);
    const __m128 gap = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(cLength, eLength));
    const __m128i within = _mm_set1_epi32(span + 1);
    const __m128i fromGap = _mm_and_si128(_mm_sub_epi32(bytes, low), byte);
    const __m128i toGap = _mm_and_si128(_mm_sub_epi32(_mm_srli_epi32(bytes, 8), _mm_srli_epi32(low, 8)), byte);
    const __m128i fits = _mm_and_si128(_mm_castps_si128(_mm_cmpngt_ps(gap, eTolerance)),
                                       _mm_and_si128(_mm_cmplt_epi32(fromGap, within), _mm_cmplt_epi32(toGap, within)));
    const __m128i twin = _mm_cmpeq_epi32(_mm_and_si128(_mm_srli_epi32(bytes, 16), byte), _mm_set1_epi32(1));
    const __m128i weight = _mm_or_si128(_mm_andnot_si128(twin, _mm_and_si128(_mm_srli_epi32(low, 16), byte)),
                                        _mm_and_si128(twin, _mm_srli_epi32(low, 24)));
    alignas(16) std::int32_t add[4], from[4], to[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(add), _mm_and_si128(weight, fits));
    _mm_store_si128(reinterpret_cast<__m128i*>(from),
                    _mm_add_epi32(_mm_castps_si128(cFrom), _mm_and_si128(ends, byte)));
    _mm_store_si128(reinterpret_cast<__m128i*>(to),
                    _mm_add_epi32(_mm_castps_si128(cTo), _mm_and_si128(_mm_srli_epi32(ends, 8), byte)));
    for (int l = 0; l < 4; ++l) {
        votes[from[l]] = static_cast<std::uint16_t>(votes[from[l]] + add[l]);
        votes[to[l]] = static_cast<std::uint16_t>(votes[to[l]] + add[l]);
    }
}
#endif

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

} // namespace

namespace {

// The top `limit` vote cells by votes, then by (probe, candidate) order, best first. The votes are stored per
// candidate minutia (column), so the cells come in another order and ties are settled by the pair explicitly: each
// cell is kept as one key that orders the same way (votes, then the pair reversed, so that earlier pairs rank
// higher).
class RootList
{
public:
    RootList(std::vector<std::uint32_t>& keys, std::size_t limit, int minimum)
        : m_keys(keys), m_limit(limit), m_floor(minimum - 1)
    {
        m_keys.assign(limit, 0);
    }
    // Votes at or below this cannot enter.
    int floor() const { return m_count < m_limit ? m_floor : static_cast<int>(m_keys[m_count - 1] >> 16) - 1; }
    void offer(std::uint16_t votes, std::uint8_t probe, std::uint8_t candidate)
    {
        const std::uint32_t key = std::uint32_t{votes} << 16 | (255u - probe) << 8 | (255u - candidate);
        if (m_limit == 0 || (m_count == m_limit && key <= m_keys[m_count - 1]))
            return;
        std::size_t at = std::min(m_count, m_limit - 1);
        for (; at > 0 && m_keys[at - 1] < key; --at)
            m_keys[at] = m_keys[at - 1];
        m_keys[at] = key;
        m_count = std::min(m_count + 1, m_limit);
    }
    void finish(std::vector<Root>& roots) const
    {
        for (std::size_t k = 0; k < m_count; ++k)
            roots.push_back({static_cast<std::uint16_t>(m_keys[k] >> 16),
                             static_cast<std::uint8_t>(255 - (m_keys[k] >> 8 & 0xFF)),
                             static_cast<std::uint8_t>(255 - (m_keys[k] & 0xFF))});
    }

private:
    std::vector<std::uint32_t>& m_keys;
    std::size_t m_limit;
    std::size_t m_count = 0;
    int m_floor;
};

// The largest of the vote cells. Votes stay far below 2^15 (a cell counts edge pairs of two minutiae), so the
// signed 16-bit lanes order them as the plain loop does.
int largestVote(const std::uint16_t* votes, std::size_t cells)
{
    std::size_t cell = 0;
    int largest = 0;
#if GP_SSE2
    __m128i top = _mm_setzero_si128();
    for (; cell + 8 <= cells; cell += 8)
        top = _mm_max_epi16(top, _mm_loadu_si128(reinterpret_cast<const __m128i*>(votes + cell)));
    top = _mm_max_epi16(top, _mm_srli_si128(top, 8));
    top = _mm_max_epi16(top, _mm_srli_si128(top, 4));
    top = _mm_max_epi16(top, _mm_srli_si128(top, 2));
    largest = _mm_cvtsi128_si32(top) & 0xFFFF;
#endif
    for (; cell < cells; ++cell)
        largest = std::max<int>(largest, votes[cell]);
    return largest;
}

// How many vote cells reach each of the levels.
std::array<std::size_t, 3> cellsAtLevels(const std::uint16_t* votes, std::size_t cells,
                                         const std::array<int, 3>& levels)
{
    std::array<std::size_t, 3> counted{};
    std::size_t cell = 0;
#if GP_SSE2
    {
        // Three counters kept in registers (a loop over the levels would keep them in memory); a lane counts at
        // most cells / 8 < 2^16 cells.
        const __m128i above0 = _mm_set1_epi16(static_cast<short>(levels[0] - 1)),
                      above1 = _mm_set1_epi16(static_cast<short>(levels[1] - 1)),
                      above2 = _mm_set1_epi16(static_cast<short>(levels[2] - 1));
        __m128i at0 = _mm_setzero_si128(), at1 = _mm_setzero_si128(), at2 = _mm_setzero_si128();
        for (; cell + 8 <= cells; cell += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(votes + cell));
            at0 = _mm_sub_epi16(at0, _mm_cmpgt_epi16(v, above0));
            at1 = _mm_sub_epi16(at1, _mm_cmpgt_epi16(v, above1));
            at2 = _mm_sub_epi16(at2, _mm_cmpgt_epi16(v, above2));
        }
        const __m128i atLevel[3] = {at0, at1, at2};
        for (std::size_t k = 0; k < levels.size(); ++k) {
            alignas(16) std::array<std::uint16_t, 8> lanes{};
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), atLevel[k]);
            for (const std::uint16_t n : lanes)
                counted[k] += n;
        }
    }
#endif
    for (; cell < cells; ++cell)
        for (std::size_t k = 0; k < levels.size(); ++k)
            counted[k] += votes[cell] >= levels[k];
    return counted;
}

} // namespace

void findRoots(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index,
               const MatcherParameters& p, std::vector<Root>& roots)
{
    const std::size_t np = probe.minutiae.size(), nc = candidate.minutiae.size();
    AnchorScratch& s = scratch();
    roots.clear();
    s.rankedCount = 0; // a new comparison
    if (candidate.edges.empty())
        return; // no votes, so no anchors
    // One column of probe minutiae per candidate minutia: a candidate edge's two columns are found once for all the
    // probe edges it meets.
    s.votes.assign(np * nc, 0);
    std::uint16_t* const votes = s.votes.data();
    // The (probe edge, candidate edge) pairs to test, gathered into one run first: a loop per key's short list
    // would mislead the branch predictor at every list's end.
    const std::size_t ne = candidate.edges.size();
    growTo(s.edgeAt, ne);
    growTo(s.edgeCount, ne);
    std::size_t room = ne * ProbeIndex::kEdgeListCopy + ProbeIndex::kEdgeListCopy;
    growTo(s.pairProbe16, room);
    growTo(s.pairCandidate16, room);
    // The key tables are looked up in three passes, each fetching ahead what the next one reads: where the probe
    // changes from one comparison to the next its tables are out of the cache, and one lookup at a time would wait
    // for every line in turn.
    growTo(s.edgeKey, ne);
    for (std::size_t ci = 0; ci < ne; ++ci) {
        const MatchEdge& c = candidate.edges[ci];
        s.edgeAt[ci] = {c.length,
                        static_cast<std::uint32_t>(c.from * np),
                        static_cast<std::uint32_t>(c.to * np),
                        c.relFrom,
                        c.relTo,
                        static_cast<std::uint8_t>(ci < candidate.twinEdges)};
        const auto key = static_cast<std::uint32_t>(ProbeIndex::keyOf(c.length, c.relFrom, c.relTo));
        s.edgeKey[ci] = key;
        fetchAhead(index.keyStart.data() + key);
    }
    for (std::size_t ci = 0; ci < ne; ++ci) {
        const std::uint32_t key = s.edgeKey[ci];
        s.edgeKey[ci] = index.keyStart[key]; // now the list's first item
        s.edgeCount[ci] = index.keyStart[key + 1] - s.edgeKey[ci];
        fetchAhead(index.keyEdges.data() + s.edgeKey[ci]);
    }
    std::size_t pairs = 0;
    for (std::size_t ci = 0; ci < ne; ++ci)
        appendList<ProbeIndex::kEdgeListCopy>(s.pairProbe16, s.pairCandidate16, room, pairs,
                                              index.keyEdges.data() + s.edgeKey[ci], s.edgeCount[ci],
                                              static_cast<std::uint16_t>(ci));
    const ProbeIndex::Edge* const probeEdges = index.edges.data();
    // Within the angle tolerance either way round: (a - (b - tolerance)) mod 256 <= 2 * tolerance.
    const int span = 2 * index.angleTolerance;
    std::size_t tested = 0;
#if GP_SSE2
    for (; tested + 4 <= pairs; tested += 4)
        voteFour(probeEdges, s.edgeAt.data(), s.pairProbe16.data() + tested, s.pairCandidate16.data() + tested, span,
                 votes);
#endif
    for (; tested < pairs; ++tested) {
        const ProbeIndex::Edge& e = probeEdges[s.pairProbe16[tested]];
        const EdgeAt& c = s.edgeAt[s.pairCandidate16[tested]];
        // Without branches: whether an edge fits is close to a coin toss, which a branch predictor cannot learn.
        const bool fits = !(std::fabs(c.length - e.length) > e.tolerance) &
                          (static_cast<std::uint8_t>(c.relFrom - e.lowFrom) <= span) &
                          (static_cast<std::uint8_t>(c.relTo - e.lowTo) <= span);
        // A fit counts for itself and, where both edges stand for their reverse, for the two reverses as well.
        const int add = e.weight[c.twin] & -static_cast<int>(fits);
        votes[c.fromColumn + e.from] = static_cast<std::uint16_t>(votes[c.fromColumn + e.from] + add);
        votes[c.toColumn + e.to] = static_cast<std::uint16_t>(votes[c.toColumn + e.to] + add);
    }
    RootList list(s.rootKeys, static_cast<std::size_t>(std::max(0, p.roots)), p.minRootVotes);
    const std::size_t cells = np * nc;
    // Where at least `limit` cells reach some vote count, no cell below it can be kept: the count to offer from is
    // found first, from the largest vote and the cells at a few levels under it, so few cells are offered.
    int entry = p.minRootVotes;
    const int largest = largestVote(votes, cells);
    const std::array<int, 3> levels = {std::max(entry, largest * 3 / 4), std::max(entry, largest / 2),
                                       std::max(entry, largest / 4)};
    const std::array<std::size_t, 3> counted = cellsAtLevels(votes, cells, levels);
    for (std::size_t k = 0; k < levels.size(); ++k)
        if (counted[k] >= static_cast<std::size_t>(p.roots)) {
            entry = levels[k];
            break;
        }
    std::size_t cell = 0;
#if GP_SSE2
    // Eight cells at a time against the entry floor.
    for (; cell + 8 <= cells; cell += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(votes + cell));
        const int floor = std::max(entry - 1, list.floor());
        auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(v, _mm_set1_epi16(static_cast<short>(floor)))));
        while (mask) {
            const std::size_t at = cell + static_cast<unsigned>(std::countr_zero(mask)) / 2;
            mask &= mask - 1;
            mask &= mask - 1; // a cell is two mask bits
            if (votes[at] > list.floor())
                list.offer(votes[at], static_cast<std::uint8_t>(at % np), static_cast<std::uint8_t>(at / np));
        }
    }
#endif
    for (; cell < cells; ++cell)
        if (votes[cell] >= entry && votes[cell] > list.floor())
            list.offer(votes[cell], static_cast<std::uint8_t>(cell % np), static_cast<std::uint8_t>(cell / np));
    list.finish(roots);
}

namespace {

// Maps the candidate minutiae back into the probe grid (in the grid level of their distance from the probe point
// (anchorX, anchorY)) and gathers the (probe, candidate) pairs the grid leaves to test into the scratch's run;
// returns how many.
std::size_t gatherPairs(const MatchModel& candidate, const ProbeIndex& index, const Placement& at, float anchorX,
                        float anchorY, AnchorScratch& s)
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
        for (; j + 4 <= s.cx.size(); j += 4) {
            const __m128 u = _mm_sub_ps(_mm_loadu_ps(s.cx.data() + j), tx);
            const __m128 v = _mm_sub_ps(_mm_loadu_ps(s.cy.data() + j), ty);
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
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s.listCell.data() + j), _mm_cvttps_epi32(cell));
        }
    }
#endif
    for (; j < nc; ++j)
        s.listCell[j] = static_cast<std::uint32_t>(cellOf(s.cx[j], s.cy[j]));
    // The cell lists in three passes, each fetching ahead what the next one reads (as with the edge keys).
    for (j = 0; j < nc; ++j)
        fetchAhead(index.cellStart.data() + s.listCell[j]);
    growTo(s.listCount, nc);
    for (j = 0; j < nc; ++j) {
        const std::size_t cell = s.listCell[j];
        s.listCell[j] = index.cellStart[cell]; // now the list's first item
        s.listCount[j] = index.cellStart[cell + 1] - s.listCell[j];
        fetchAhead(index.cellItems.data() + s.listCell[j]);
    }
    std::size_t pairs = 0;
    for (j = 0; j < nc; ++j)
        appendList<ProbeIndex::kListCopy>(s.pairProbe, s.pairCandidate, room, pairs,
                                          index.cellItems.data() + s.listCell[j], s.listCount[j],
                                          static_cast<std::uint8_t>(j));
    // Three pairs of real minutiae after the run (it has room for them), so the tests can take the run four at a
    // time to its end.
    if (pairs > 0) {
        std::fill_n(s.pairProbe.data() + pairs, 3, std::uint8_t{0});
        std::fill_n(s.pairCandidate.data() + pairs, 3, std::uint8_t{0});
    }
    return pairs;
}

// Calls use(k, reach) for every gathered pair k, reach telling whether it can pair.
template <class Use>
void testPairs(const AnchorScratch& s, const Placing& g, std::size_t pairs, const MatcherParameters& p, Use&& use)
{
    std::size_t k = 0;
#if GP_SSE2
    // Four at a time to the end of the run, the last four padded with pairs whose results are not used.
    for (; k < pairs; k += 4) {
        const int reach =
            reachFour(g, s.candidateAt.data(), s.pairProbe.data() + k, s.pairCandidate.data() + k, p.pairAngle);
        const std::size_t used = std::min<std::size_t>(4, pairs - k);
        for (std::size_t l = 0; l < used; ++l)
            use(k + l, (reach >> l & 1) != 0);
    }
#endif
    for (; k < pairs; ++k)
        use(k, reachOne(g, s.candidateAt.data(), s.pairProbe[k], s.pairCandidate[k], p.pairAngle));
}

} // namespace

int reachable(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index, const Placement& at,
              int anchor, const MatcherParameters& p)
{
    AnchorScratch& s = scratch();
    const auto a = static_cast<std::size_t>(anchor);
    const float* const tolerance = index.tolerance.data() + a * index.padded;
    const std::size_t pairs = gatherPairs(candidate, index, at, index.x[a], index.y[a], s);
    if (s.ranked.size() <= s.rankedCount)
        s.ranked.resize(s.rankedCount + 1);
    AnchorScratch::Ranked& kept = s.ranked[s.rankedCount++];
    kept.at = at;
    kept.tolerance = tolerance;
    kept.candidate = candidate.serial;
    kept.probe = probe.serial;
    growTo(kept.pairs, pairs);
    kept.count = 0;
    std::array<std::uint64_t, 4> found{}; // probe minutiae with a candidate minutia in reach (at most 255)
    static_assert(std::numeric_limits<decltype(s.pairProbe)::value_type>::max() < 4 * 64);
    const Placing g{index, tolerance, at, candidate.gridCols - 1, candidate.gridRows - 1};
    testPairs(s, g, pairs, p, [&](std::size_t k, bool reach) {
        const std::size_t i = s.pairProbe[k];
        found[i / 64] |= std::uint64_t{reach} << (i % 64);
        kept.pairs[kept.count] = static_cast<std::uint16_t>(i << 8 | s.filed[s.pairCandidate[k]]);
        kept.count += reach;
    });
    int count = 0;
    for (const std::uint64_t bits : found)
        count += std::popcount(bits);
    return count;
}

void pairsInReach(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index, const Placement& at,
                  const float* tolerance, float centreX, float centreY, const MatcherParameters& p,
                  std::vector<std::uint16_t>& pairs)
{
    AnchorScratch& s = scratch();
    pairs.clear();
    // An anchor ranked in this comparison under the very same placement and tolerances found these pairs already.
    const auto same = [&](const AnchorScratch::Ranked& r) {
        return r.candidate == candidate.serial && r.probe == probe.serial && std::memcmp(&r.at, &at, sizeof at) == 0 &&
               std::memcmp(r.tolerance, tolerance, probe.minutiae.size() * sizeof(float)) == 0;
    };
    const auto ranked =
        std::find_if(s.ranked.begin(), s.ranked.begin() + static_cast<std::ptrdiff_t>(s.rankedCount), same);
    if (ranked != s.ranked.begin() + static_cast<std::ptrdiff_t>(s.rankedCount)) {
        pairs.assign(ranked->pairs.begin(), ranked->pairs.begin() + static_cast<std::ptrdiff_t>(ranked->count));
    } else {
        const std::size_t gathered = gatherPairs(candidate, index, at, centreX, centreY, s);
        const Placing g{index, tolerance, at, candidate.gridCols - 1, candidate.gridRows - 1};
        testPairs(s, g, gathered, p, [&](std::size_t k, bool reach) {
            if (reach)
                pairs.push_back(static_cast<std::uint16_t>(s.pairProbe[k] << 8 | s.filed[s.pairCandidate[k]]));
        });
    }
    std::sort(pairs.begin(), pairs.end());
    for (std::uint16_t& pair : pairs)
        pair = static_cast<std::uint16_t>((pair & 0xFF00) | candidate.cellItems[pair & 0xFF]);
}

} // namespace gp::engine
