#include "fingerprint/engine/Anchors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "fingerprint/engine/MatchModel.h"

namespace gp::engine {

namespace {

// Per-thread buffers reused by every comparison, so the one-to-many search does not allocate.
struct AnchorScratch {
    std::vector<std::uint16_t> votes;
    std::vector<std::uint32_t> rootCells; // vote cells with enough votes, in order
    std::vector<float> x, y, angle;       // probe minutiae placed on the candidate
    std::vector<int> c0, c1, r0, r1;      // and the candidate grid cells they search
    std::vector<std::uint64_t> found;     // probe minutiae with a candidate minutia in reach
};

AnchorScratch& scratch()
{
    thread_local AnchorScratch s;
    return s;
}

// byteGap(a, b) <= tolerance, where byteGap is the shorter way round between two byte angles.
bool withinTurns(std::uint8_t a, std::uint8_t b, int tolerance)
{
    return static_cast<std::uint8_t>(a - b + tolerance) <= 2 * tolerance;
}

float angleGap(float a, float b)
{
    constexpr float turn = 2 * std::numbers::pi_v<float>;
    float d = std::fabs(a - b);
    // Below two turns one subtraction is exact (the remainder std::fmod would give) and far cheaper.
    if (d >= turn)
        d = d < 2 * turn ? d - turn : std::fmod(d, turn);
    return std::min(d, turn - d);
}

} // namespace

void findRoots(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index,
               const MatcherParameters& p, std::vector<Root>& roots)
{
    const std::size_t np = probe.minutiae.size(), nc = candidate.minutiae.size();
    AnchorScratch& s = scratch();
    roots.clear();
    if (candidate.edges.empty())
        return; // no votes, so no anchors
    s.votes.assign(np * nc, 0);
    std::uint16_t* const votes = s.votes.data();
    const ProbeIndex::Edge* const probeEdges = index.edges.data();
    const std::uint32_t* const keyStart = index.keyStart.data();
    const std::uint16_t* const keyEdges = index.keyEdges.data();
    const int angleTolerance = index.angleTolerance;
    for (const MatchEdge& c : candidate.edges) {
        const auto key = static_cast<std::size_t>(ProbeIndex::keyOf(c.length, c.relFrom, c.relTo));
        for (std::uint32_t k = keyStart[key]; k < keyStart[key + 1]; ++k) {
            const ProbeIndex::Edge& e = probeEdges[keyEdges[k]];
            // Without branches: whether an edge fits is close to a coin toss, which a branch predictor cannot learn.
            const bool fits = !(std::fabs(c.length - e.length) > e.tolerance) &
                              withinTurns(c.relFrom, e.relFrom, angleTolerance) &
                              withinTurns(c.relTo, e.relTo, angleTolerance);
            votes[e.from * nc + c.from] = static_cast<std::uint16_t>(votes[e.from * nc + c.from] + fits);
            votes[e.to * nc + c.to] = static_cast<std::uint16_t>(votes[e.to * nc + c.to] + fits);
        }
    }
    // The best-voted pairs, kept sorted in a short list while going through them in (probe, candidate) order, so
    // that among equal votes the earlier pair stays.
    const auto limit = static_cast<std::size_t>(p.roots);
    const auto minimum = static_cast<std::uint16_t>(p.minRootVotes);
    // First the cells with enough votes, gathered without branches; most have none.
    s.rootCells.resize(np * nc);
    std::size_t kept = 0;
    for (std::size_t cell = 0; cell < np * nc; ++cell) {
        s.rootCells[kept] = static_cast<std::uint32_t>(cell);
        kept += votes[cell] >= minimum;
    }
    for (std::size_t r = 0; r < kept; ++r) {
        const std::uint32_t cell = s.rootCells[r];
        const std::uint16_t v = votes[cell];
        if (roots.size() == limit && v <= roots.back().votes)
            continue;
        const Root root{v, static_cast<std::uint8_t>(cell / nc), static_cast<std::uint8_t>(cell % nc)};
        auto at = std::upper_bound(roots.begin(), roots.end(), root,
                                   [](const Root& a, const Root& b) { return a.votes > b.votes; });
        roots.insert(at, root);
        if (roots.size() > limit)
            roots.pop_back();
    }
}

int reachable(const MatchModel& candidate, const MatchModel& probe, const ProbeIndex& index, const Placement& at,
              int anchor, const MatcherParameters& p)
{
    const std::size_t np = probe.minutiae.size();
    AnchorScratch& s = scratch();
    s.x.resize(np);
    s.y.resize(np);
    s.angle.resize(np);
    s.c0.resize(np);
    s.c1.resize(np);
    s.r0.resize(np);
    s.r1.resize(np);
    const float* const tolerance = index.tolerance.data() + static_cast<std::size_t>(anchor) * np;
    // Each probe minutia placed on the candidate, and the candidate grid cells within its tolerance, formed as the
    // pairing step forms them.
    for (std::size_t i = 0; i < np; ++i) {
        const MatchMinutia& m = probe.minutiae[i];
        const float x = at.cosT * m.x - at.sinT * m.y + at.tx;
        const float y = at.sinT * m.x + at.cosT * m.y + at.ty;
        s.x[i] = x;
        s.y[i] = y;
        s.angle[i] = m.angle + at.theta;
        s.c0[i] = std::max(0, static_cast<int>((x - tolerance[i]) / MatchModel::kCell));
        s.c1[i] = std::min(candidate.gridCols - 1, static_cast<int>((x + tolerance[i]) / MatchModel::kCell));
        s.r0[i] = std::max(0, static_cast<int>((y - tolerance[i]) / MatchModel::kCell));
        s.r1[i] = std::min(candidate.gridRows - 1, static_cast<int>((y + tolerance[i]) / MatchModel::kCell));
    }
    s.found.assign((np + 63) / 64, 0);
    // Each candidate minutia mapped back into the probe, where the grid lists the probe minutiae it may reach.
    for (const MatchMinutia& c : candidate.minutiae) {
        const float u = c.x - at.tx, v = c.y - at.ty;
        const float qx = at.cosT * u + at.sinT * v - index.gridX, qy = at.cosT * v - at.sinT * u - index.gridY;
        if (!(qx >= 0 && qy >= 0))
            continue;
        const int qc = static_cast<int>(qx / ProbeIndex::kCell), qr = static_cast<int>(qy / ProbeIndex::kCell);
        if (qc >= index.gridCols || qr >= index.gridRows)
            continue;
        const int gx = std::clamp(static_cast<int>(c.x / MatchModel::kCell), 0, candidate.gridCols - 1);
        const int gy = std::clamp(static_cast<int>(c.y / MatchModel::kCell), 0, candidate.gridRows - 1);
        const auto cell = static_cast<std::size_t>(qr * index.gridCols + qc);
        for (std::uint32_t k = index.cellStart[cell]; k < index.cellStart[cell + 1]; ++k) {
            const std::size_t i = index.cellItems[k];
            const float dx = c.x - s.x[i], dy = c.y - s.y[i];
            const bool reach = (gx >= s.c0[i]) & (gx <= s.c1[i]) & (gy >= s.r0[i]) & (gy <= s.r1[i]) &
                               (dx * dx + dy * dy <= tolerance[i] * tolerance[i]) &
                               (angleGap(c.angle, s.angle[i]) <= p.pairAngle);
            s.found[i / 64] |= std::uint64_t{reach} << (i % 64);
        }
    }
    int count = 0;
    for (const std::uint64_t bits : s.found)
        count += std::popcount(bits);
    return count;
}

} // namespace gp::engine
