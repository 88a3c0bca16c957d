#include "fingerprint/engine/Roots.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <functional>
#include <limits>
#include <span>

#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/EdgeVotes.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/PerThread.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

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
template <std::size_t N>
std::array<std::size_t, N> cellsAtLevels(const std::uint16_t* votes, std::size_t cells,
                                         const std::array<int, N>& levels)
{
    std::array<std::size_t, N> counted{};
    std::size_t cell = 0;
#if GP_SSE2
    {
        // The counters are kept in registers; a lane counts at most cells / 8 < 2^16 cells.
        __m128i above[N], atLevel[N];
        for (std::size_t k = 0; k < N; ++k) {
            above[k] = _mm_set1_epi16(static_cast<short>(levels[k] - 1));
            atLevel[k] = _mm_setzero_si128();
        }
        for (; cell + 8 <= cells; cell += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(votes + cell));
#pragma GCC unroll 16
            for (std::size_t k = 0; k < N; ++k)
                atLevel[k] = _mm_sub_epi16(atLevel[k], _mm_cmpgt_epi16(v, above[k]));
        }
        for (std::size_t k = 0; k < N; ++k) {
            alignas(16) std::array<std::uint16_t, 8> lanes{};
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), atLevel[k]);
            for (const std::uint16_t n : lanes)
                counted[k] += n;
        }
    }
#endif
    for (; cell < cells; ++cell)
        for (std::size_t k = 0; k < N; ++k)
            counted[k] += votes[cell] >= levels[k];
    return counted;
}

// Cosine and sine of each byte angle (a 256th of a turn).
struct ByteTurns {
    std::array<float, 256> cosT, sinT;
    ByteTurns()
    {
        for (std::size_t k = 0; k < 256; ++k)
            maths::sincos(static_cast<float>(k) * (kTurn / 256.0f), sinT[k], cosT[k]);
    }
};

// The pool's pairs, one array per field, so that one root is tested against four others at a time. The rotations
// are taken to a 256th of a turn (the byte angles), fine enough for a test this wide.
struct AgreementScratch {
    std::vector<float> px, py, cx, cy;      // the pairs' minutiae
    std::vector<std::int32_t> turn, pm, cm; // the rotation each makes (byte angle), the minutiae's indices
    std::vector<std::int32_t> agree;
    std::vector<std::uint32_t> keys;
};

// Whether pool pair t agrees with root r (see keepAgreed).
inline bool agrees(const AgreementScratch& s, std::size_t r, std::size_t t, float cosT, float sinT, int maxTurn,
                   float reach2)
{
    if (s.pm[t] == s.pm[r] || s.cm[t] == s.cm[r] || ((s.turn[t] - s.turn[r] + maxTurn) & 0xFF) > 2 * maxTurn)
        return false;
    const float dx = s.px[t] - s.px[r], dy = s.py[t] - s.py[r];
    const float ex = cosT * dx - sinT * dy - (s.cx[t] - s.cx[r]), ey = sinT * dx + cosT * dy - (s.cy[t] - s.cy[r]);
    return ex * ex + ey * ey < reach2;
}

// Keeps the `roots` best of the pool by votes plus the agreement of the others: a pool pair agrees with a root when
// the root's rotation lays the pair's probe minutia, seen from the root's, where the pair's candidate minutia lies
// seen from the root's, within the reach, and the two rotations are within the angle of each other. Agreement is
// taken as mutual and tested once for two pairs, under the rotation of the better-voted one: the two rotations are
// that close anyway.
void keepAgreed(const MatchModel& candidate, const MatchModel& probe, const MatcherParameters& p,
                std::vector<Root>& roots)
{
    const std::size_t n = roots.size();
    const auto keep = static_cast<std::size_t>(std::max(0, p.roots));
    if (n <= keep)
        return;
    static const ByteTurns turns;
    auto& s = perThread<AgreementScratch>([] {});
    // Three pairs past the pool that never agree (no distance is below the reach of NaN) let the four-wide loop run to
    // the pool's end.
    const std::size_t padded = n + 3;
    for (auto* v : {&s.px, &s.py, &s.cx, &s.cy})
        v->assign(padded, std::numeric_limits<float>::quiet_NaN());
    for (auto* v : {&s.turn, &s.pm, &s.cm})
        v->assign(padded, -1);
    s.agree.assign(padded, 0);
    s.keys.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        const MatchMinutia& pm = probe.minutiae[roots[r].probe];
        const MatchMinutia& cm = candidate.minutiae[roots[r].candidate];
        s.px[r] = pm.x;
        s.py[r] = pm.y;
        s.cx[r] = cm.x;
        s.cy[r] = cm.y;
        s.turn[r] = static_cast<std::uint8_t>(cm.angle8 - pm.angle8);
        s.pm[r] = roots[r].probe;
        s.cm[r] = roots[r].candidate;
    }
    const int maxTurn = static_cast<int>(p.rootAgreementAngle * (256.0f / kTurn));
    const float reach2 = p.rootAgreementReach * p.rootAgreementReach;
    for (std::size_t r = 0; r < n; ++r) {
        const auto turn = static_cast<std::size_t>(s.turn[r]);
        const float cosT = turns.cosT[turn], sinT = turns.sinT[turn];
        std::size_t t = r + 1;
#if GP_SSE2
        // Four pairs at a time, with the same operations as agrees().
        {
            const __m128 vc = _mm_set1_ps(cosT), vs = _mm_set1_ps(sinT), vpx = _mm_set1_ps(s.px[r]),
                         vpy = _mm_set1_ps(s.py[r]), vcx = _mm_set1_ps(s.cx[r]), vcy = _mm_set1_ps(s.cy[r]),
                         vreach = _mm_set1_ps(reach2);
            const __m128i vturn = _mm_set1_epi32(s.turn[r] - maxTurn), vpm = _mm_set1_epi32(s.pm[r]),
                          vcm = _mm_set1_epi32(s.cm[r]), byte = _mm_set1_epi32(0xFF),
                          wide = _mm_set1_epi32(2 * maxTurn + 1);
            __m128i count = _mm_setzero_si128();
            for (; t < n; t += 4) {
                const auto load = [&](const std::vector<std::int32_t>& v) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.data() + t));
                };
                const __m128i same = _mm_or_si128(_mm_cmpeq_epi32(load(s.pm), vpm), _mm_cmpeq_epi32(load(s.cm), vcm));
                const __m128i turned = _mm_cmplt_epi32(_mm_and_si128(_mm_sub_epi32(load(s.turn), vturn), byte), wide);
                const __m128 dx = _mm_sub_ps(_mm_loadu_ps(s.px.data() + t), vpx),
                             dy = _mm_sub_ps(_mm_loadu_ps(s.py.data() + t), vpy);
                const __m128 ex = _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(vc, dx), _mm_mul_ps(vs, dy)),
                                             _mm_sub_ps(_mm_loadu_ps(s.cx.data() + t), vcx));
                const __m128 ey = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(vs, dx), _mm_mul_ps(vc, dy)),
                                             _mm_sub_ps(_mm_loadu_ps(s.cy.data() + t), vcy));
                const __m128i near =
                    _mm_castps_si128(_mm_cmplt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), vreach));
                const __m128i agreed = _mm_andnot_si128(same, _mm_and_si128(turned, near)); // -1 where it agrees
                count = _mm_sub_epi32(count, agreed);
                auto* const at = reinterpret_cast<__m128i*>(s.agree.data() + t);
                _mm_storeu_si128(at, _mm_sub_epi32(_mm_loadu_si128(at), agreed));
            }
            alignas(16) std::array<std::int32_t, 4> lanes{};
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), count);
            s.agree[r] += lanes[0] + lanes[1] + lanes[2] + lanes[3];
        }
#endif
        for (; t < n; ++t)
            if (agrees(s, r, t, cosT, sinT, maxTurn, reach2)) {
                ++s.agree[r];
                ++s.agree[t];
            }
    }
    // rootAgreementsPerVote agreements make a vote; ties keep the vote order (the pool index, reversed).
    for (std::size_t r = 0; r < n; ++r)
        s.keys[r] = (static_cast<std::uint32_t>(roots[r].votes) * static_cast<std::uint32_t>(p.rootAgreementsPerVote) +
                     static_cast<std::uint32_t>(s.agree[r]))
                        << 8 |
                    static_cast<std::uint32_t>(255 - r);
    std::partial_sort(s.keys.begin(), s.keys.begin() + static_cast<std::ptrdiff_t>(keep), s.keys.end(),
                      std::greater<>());
    std::array<Root, 256> kept;
    for (std::size_t k = 0; k < keep; ++k)
        kept[k] = roots[255 - (s.keys[k] & 0xFF)];
    roots.assign(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(keep));
}

} // namespace

void findRoots(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index,
               const MatcherParameters& p, std::vector<Root>& roots)
{
    const std::size_t np = probe.minutiae.size();
    roots.clear();
    if (candidate.edges.empty())
        return; // no votes, so no anchors
    const std::span<const std::uint16_t> voted = voteEdges(candidate, probe, index);
    const std::uint16_t* const votes = voted.data();
    auto& rootKeys = perThread<std::vector<std::uint32_t>>([] {}); // the best vote cells so far
    const std::size_t cells = voted.size();
    const int largest = largestVote(votes, cells);
    // One pass counts the cells at rootPoolVotes and at three quarters, a half and a quarter of the largest vote.
    const std::array<int, 4> levels = {p.rootPoolVotes, largest * 3 / 4, largest / 2, largest / 4};
    const std::array<std::size_t, 4> counted = cellsAtLevels(votes, cells, levels);
    // The pool for the agreement ranking takes pairs of rootPoolVotes votes or more only, and only where it can add
    // some: with fewer than `roots` of them, all are among the best-voted `roots` already.
    auto limit = static_cast<std::size_t>(std::max(0, p.roots));
    int entry = p.minRootVotes;
    if (p.rootPool > p.roots && largest >= p.rootPoolVotes && counted[0] >= limit) {
        limit = static_cast<std::size_t>(p.rootPool);
        entry = std::max(entry, p.rootPoolVotes);
    }
    RootList list(rootKeys, limit, entry);
    // Where at least `limit` cells reach some vote count, no cell below it can be kept: the highest such level
    // is the count to offer from, so few cells are offered.
    for (std::size_t k = 1; k < levels.size(); ++k)
        if (levels[k] >= entry && counted[k] >= limit) {
            entry = levels[k];
            break;
        }
    std::size_t cell = 0;
#if GP_SSE2
    // Eight cells at a time against the entry floor. The list's floor changes only where a cell is offered.
    int listFloor = list.floor();
    __m128i floor = _mm_set1_epi16(static_cast<short>(std::max(entry - 1, listFloor)));
    for (; cell + 8 <= cells; cell += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(votes + cell));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(v, floor)));
        if (mask == 0)
            continue;
        while (mask) {
            const std::size_t at = cell + static_cast<unsigned>(std::countr_zero(mask)) / 2;
            mask &= mask - 1;
            mask &= mask - 1; // a cell is two mask bits
            if (votes[at] > listFloor) {
                list.offer(votes[at], static_cast<std::uint8_t>(at % np), static_cast<std::uint8_t>(at / np));
                listFloor = list.floor();
            }
        }
        floor = _mm_set1_epi16(static_cast<short>(std::max(entry - 1, listFloor)));
    }
#endif
    for (; cell < cells; ++cell)
        if (votes[cell] >= entry && votes[cell] > list.floor())
            list.offer(votes[cell], static_cast<std::uint8_t>(cell % np), static_cast<std::uint8_t>(cell / np));
    list.finish(roots);
    keepAgreed(candidate, probe, p, roots);
}

} // namespace gp::engine
