#include "fingerprint/engine/EdgeVotes.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "fingerprint/engine/EdgeKey.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/PairRuns.h"
#include "fingerprint/engine/PerThread.h"
#include "fingerprint/engine/ProbeIndex.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

namespace {

// A candidate edge with the vote columns of its two ends.
struct EdgeAt {
    float length;
    std::uint32_t fromColumn, toColumn;
    std::uint8_t relFrom, relTo;
    std::uint8_t twin; // 1 when the edge stands for its reverse too
    std::uint8_t unused = 0;
};

// Per-thread buffers reused by every comparison, so the one-to-many search does not allocate.
struct VoteScratch {
    std::vector<std::uint16_t> votes;
    std::vector<EdgeAt> edgeAt;
    std::vector<std::uint32_t> edgeKey, edgeCount;           // each candidate edge's key list: where, how long
    std::vector<std::uint16_t> pairProbe16, pairCandidate16; // edge pairs to test
};

VoteScratch& scratch()
{
    return perThread<VoteScratch>([] {});
}

// Within the angle tolerance either way round: (a - (b - tolerance)) mod 256 <= span, span twice the tolerance.
void voteOne(const ProbeIndex::Edge& e, const EdgeAt& c, int span, std::uint16_t* votes)
{
    // Without branches: whether an edge fits is close to a coin toss, which a branch predictor cannot learn.
    const bool fits = !(std::fabs(c.length - e.length) > e.tolerance) &
                      (static_cast<std::uint8_t>(c.relFrom - e.lowFrom) <= span) &
                      (static_cast<std::uint8_t>(c.relTo - e.lowTo) <= span);
    // A fit counts for itself and, where both edges stand for their reverse, for the two reverses as well.
    const int add = e.weight[c.twin] & -static_cast<int>(fits);
    votes[c.fromColumn + e.from] = static_cast<std::uint16_t>(votes[c.fromColumn + e.from] + add);
    votes[c.toColumn + e.to] = static_cast<std::uint16_t>(votes[c.toColumn + e.to] + add);
}

#if GP_SSE2
// Four (probe edge, candidate edge) pairs tested and voted at once, with the same tests as voteOne (the length gap as
// the same float subtraction, its magnitude by clearing the sign, exact).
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
        const auto key = static_cast<std::uint32_t>(EdgeKey::of(c.length, c.relFrom, c.relTo));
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
    const int span = 2 * index.angleTolerance;
    std::size_t tested = 0;
#if GP_SSE2
    for (; tested + 4 <= pairs; tested += 4)
        voteFour(probeEdges, s.edgeAt.data(), s.pairProbe16.data() + tested, s.pairCandidate16.data() + tested, span,
                 votes);
#endif
    for (; tested < pairs; ++tested)
        voteOne(probeEdges[s.pairProbe16[tested]], s.edgeAt[s.pairCandidate16[tested]], span, votes);
    return {votes, np * nc};
}

} // namespace gp::engine
