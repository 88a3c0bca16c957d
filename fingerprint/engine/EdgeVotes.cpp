#include "fingerprint/engine/EdgeVotes.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/PairRuns.h"
#include "fingerprint/engine/PerThread.h"
#include "fingerprint/engine/ProbeIndex.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

namespace {

// Per-thread buffers reused by every comparison, so the one-to-many search does not allocate.
struct VoteScratch {
    std::vector<std::uint16_t> votes;
    std::vector<std::uint16_t> pairProbe16, pairCandidate16; // edge pairs to test
};

VoteScratch& scratch()
{
    return perThread<VoteScratch>([] {});
}

// Within the angle tolerance either way round: (a - (b - tolerance)) mod 256 <= span, span twice the tolerance. A
// candidate edge that stands for its reverse too (twin) gets the probe edge's second weight.
void voteOne(const ProbeIndex::Edge& e, const MatchEdge& c, bool twin, std::size_t np, int span, std::uint16_t* votes)
{
    // Without branches: whether an edge fits is close to a coin toss, which a branch predictor cannot learn.
    const bool fits = !(std::fabs(c.length - e.length) > e.tolerance) &
                      (static_cast<std::uint8_t>(c.relFrom - e.lowFrom) <= span) &
                      (static_cast<std::uint8_t>(c.relTo - e.lowTo) <= span);
    // A fit counts for itself and, where both edges stand for their reverse, for the two reverses as well.
    const int add = e.weight[twin] & -static_cast<int>(fits);
    const std::size_t from = c.from * np + e.from, to = c.to * np + e.to;
    votes[from] = static_cast<std::uint16_t>(votes[from] + add);
    votes[to] = static_cast<std::uint16_t>(votes[to] + add);
}

#if GP_SSE2
// Four (probe edge, candidate edge) pairs tested and voted at once, with the same tests as voteOne (the length gap as
// the same float subtraction, its magnitude by clearing the sign, exact; a column as one 16-bit multiply-add of a
// minutia number and the probe's count, both below 256).
void voteFour(const ProbeIndex::Edge* probeEdges, const MatchEdge* edges, const std::uint16_t* probe,
              const std::uint16_t* candidate, std::size_t np, std::uint16_t twins, int span, std::uint16_t* votes)
{
    static_assert(sizeof(ProbeIndex::Edge) == 16 && offsetof(ProbeIndex::Edge, from) == 8 &&
                  offsetof(ProbeIndex::Edge, relFrom) == 10 && offsetof(ProbeIndex::Edge, lowFrom) == 12 &&
                  offsetof(ProbeIndex::Edge, weight) == 14);
    static_assert(sizeof(MatchEdge) == 8 && offsetof(MatchEdge, from) == 4 && offsetof(MatchEdge, to) == 5 &&
                  offsetof(MatchEdge, relFrom) == 6 && offsetof(MatchEdge, relTo) == 7);
    auto row = [](const void* at) { return _mm_loadu_ps(static_cast<const float*>(at)); };
    __m128 eLength = row(probeEdges + probe[0]), eTolerance = row(probeEdges + probe[1]),
           eEnds = row(probeEdges + probe[2]), eLow = row(probeEdges + probe[3]);
    _MM_TRANSPOSE4_PS(eLength, eTolerance, eEnds, eLow);
    // Each candidate edge as (length, its four bytes); two edges to a register, then the lengths and the bytes.
    auto edge = [&](int l) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(edges + candidate[l])); };
    const __m128 c01 = _mm_castsi128_ps(_mm_unpacklo_epi64(edge(0), edge(1)));
    const __m128 c23 = _mm_castsi128_ps(_mm_unpacklo_epi64(edge(2), edge(3)));
    const __m128 cLength = _mm_shuffle_ps(c01, c23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i bytes = _mm_castps_si128(_mm_shuffle_ps(c01, c23, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i ends = _mm_castps_si128(eEnds), low = _mm_castps_si128(eLow);
    const __m128 gap = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(cLength, eLength));
    const __m128i within = _mm_set1_epi32(span + 1);
    const __m128i fromGap = _mm_and_si128(_mm_sub_epi32(_mm_srli_epi32(bytes, 16), low), byte);
    const __m128i toGap = _mm_and_si128(_mm_sub_epi32(_mm_srli_epi32(bytes, 24), _mm_srli_epi32(low, 8)), byte);
    const __m128i fits = _mm_and_si128(_mm_castps_si128(_mm_cmpngt_ps(gap, eTolerance)),
                                       _mm_and_si128(_mm_cmplt_epi32(fromGap, within), _mm_cmplt_epi32(toGap, within)));
    const __m128i number =
        _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(candidate)), _mm_setzero_si128());
    const __m128i twin = _mm_cmplt_epi32(number, _mm_set1_epi32(twins));
    const __m128i weight = _mm_or_si128(_mm_andnot_si128(twin, _mm_and_si128(_mm_srli_epi32(low, 16), byte)),
                                        _mm_and_si128(twin, _mm_srli_epi32(low, 24)));
    const __m128i count = _mm_set1_epi32(static_cast<int>(np));
    const Lanes add = lanesOf(_mm_and_si128(weight, fits));
    const Lanes from =
        lanesOf(_mm_add_epi32(_mm_madd_epi16(_mm_and_si128(bytes, byte), count), _mm_and_si128(ends, byte)));
    const Lanes to = lanesOf(_mm_add_epi32(_mm_madd_epi16(_mm_and_si128(_mm_srli_epi32(bytes, 8), byte), count),
                                           _mm_and_si128(_mm_srli_epi32(ends, 8), byte)));
    const auto vote = [votes](std::size_t cell, std::size_t by) {
        votes[cell] = static_cast<std::uint16_t>(votes[cell] + by);
    };
    vote(from.l0, add.l0);
    vote(to.l0, add.l0);
    vote(from.l1, add.l1);
    vote(to.l1, add.l1);
    vote(from.l2, add.l2);
    vote(to.l2, add.l2);
    vote(from.l3, add.l3);
    vote(to.l3, add.l3);
}
#endif

} // namespace

std::span<const std::uint16_t> voteEdges(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index)
{
    const std::size_t np = probe.minutiae.size(), nc = candidate.minutiae.size();
    VoteScratch& s = scratch();
    // One column of probe minutiae per candidate minutia: a candidate edge's two columns are found once for all the
    // probe edges it meets.
    s.votes.assign(np * nc, 0);
    std::uint16_t* const votes = s.votes.data();
    // The (probe edge, candidate edge) pairs to test, gathered into one run first: a loop per key's short list
    // would mislead the branch predictor at every list's end.
    const std::size_t ne = candidate.edges.size();
    std::size_t room = ne * ProbeIndex::kEdgeListCopy + ProbeIndex::kEdgeListCopy;
    growTo(s.pairProbe16, room);
    growTo(s.pairCandidate16, room);
    // Each key's start is asked for first, for all the edges, so that the lookups do not wait for one line after
    // another where the probe's tables are out of the cache.
    // (The tables are held in locals: the appends' byte copies may alias any memory.)
    const std::uint16_t* const keys = candidate.edgeKeys.data();
    const std::uint32_t* const keyStart = index.keyStart.data();
    const std::uint16_t* const keyEdges = index.keyEdges.data();
    for (std::size_t ci = 0; ci < ne; ++ci)
        fetchAhead(keyStart + keys[ci]);
    std::size_t pairs = 0;
    for (std::size_t ci = 0; ci < ne; ++ci) {
        const std::uint32_t first = keyStart[keys[ci]];
        appendList<ProbeIndex::kEdgeListCopy>(s.pairProbe16, s.pairCandidate16, room, pairs, keyEdges + first,
                                              keyStart[keys[ci] + 1u] - first, static_cast<std::uint16_t>(ci));
    }
    const ProbeIndex::Edge* const probeEdges = index.edges.data();
    const int span = 2 * index.angleTolerance;
    std::size_t tested = 0;
    const MatchEdge* const edges = candidate.edges.data();
#if GP_SSE2
    for (; tested + 4 <= pairs; tested += 4)
        voteFour(probeEdges, edges, s.pairProbe16.data() + tested, s.pairCandidate16.data() + tested, np,
                 candidate.twinEdges, span, votes);
#endif
    for (; tested < pairs; ++tested) {
        const std::uint16_t ci = s.pairCandidate16[tested];
        voteOne(probeEdges[s.pairProbe16[tested]], edges[ci], ci < candidate.twinEdges, np, span, votes);
    }
    return {votes, np * nc};
}

} // namespace gp::engine
