#include "fingerprint/engine/Roots.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <span>

#include "fingerprint/engine/EdgeVotes.h"
#include "fingerprint/engine/MatchModel.h"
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
    const std::size_t np = probe.minutiae.size();
    roots.clear();
    if (candidate.edges.empty())
        return; // no votes, so no anchors
    const std::span<const std::uint16_t> voted = voteEdges(candidate, probe, index);
    const std::uint16_t* const votes = voted.data();
    auto& rootKeys = perThread<std::vector<std::uint32_t>>([] {}); // the best vote cells so far
    RootList list(rootKeys, static_cast<std::size_t>(std::max(0, p.roots)), p.minRootVotes);
    const std::size_t cells = voted.size();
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
}

} // namespace gp::engine
