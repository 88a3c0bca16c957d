#include "fingerprint/engine/Anchors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

#include "fingerprint/engine/MatchModel.h"

namespace gp::engine {

namespace {

// Float rounding in a length or a mapped position is far below this; a key or cell too many costs one extra check.
constexpr float kMargin = 0.5f;

void fileEdges(ProbeIndex& index, const MatchModel& probe, const MatcherParameters& p)
{
    const float turns = p.edgeAngleTolerance / (2 * std::numbers::pi_v<float>);
    index.angleTolerance = static_cast<int>(turns * 256.0f + 0.5f);
    const int at = index.angleTolerance;
    for (const MatchEdge& e : probe.probeEdges.empty() ? probe.edges : probe.probeEdges)
        index.edges.push_back(
            {e.length, p.edgeLengthTolerance + p.edgeLengthSlope * e.length, e.from, e.to, e.relFrom, e.relTo});
    constexpr int bins = ProbeIndex::kAngleBins;
    auto forEachKey = [&](const ProbeIndex::Edge& e, auto&& use) {
        const int l0 = std::max(0, static_cast<int>((e.length - e.tolerance - kMargin) / ProbeIndex::kLengthStep));
        const int l1 = std::min(ProbeIndex::kLengthBins - 1,
                                static_cast<int>((e.length + e.tolerance + kMargin) / ProbeIndex::kLengthStep));
        const int f0 = (e.relFrom - at) >> ProbeIndex::kAngleShift, f1 = (e.relFrom + at) >> ProbeIndex::kAngleShift;
        const int t0 = (e.relTo - at) >> ProbeIndex::kAngleShift, t1 = (e.relTo + at) >> ProbeIndex::kAngleShift;
        for (int f = f0; f <= f1; ++f)
            for (int t = t0; t <= t1; ++t)
                for (int l = l0; l <= l1; ++l)
                    use(((f & (bins - 1)) * bins + (t & (bins - 1))) * ProbeIndex::kLengthBins + l);
    };
    index.keyStart.assign(static_cast<std::size_t>(bins * bins * ProbeIndex::kLengthBins) + 1, 0);
    for (const auto& e : index.edges)
        forEachKey(e, [&](int key) { ++index.keyStart[static_cast<std::size_t>(key) + 1]; });
    for (std::size_t k = 1; k < index.keyStart.size(); ++k)
        index.keyStart[k] += index.keyStart[k - 1];
    index.keyEdges.resize(index.keyStart.back() + ProbeIndex::kEdgeListCopy);
    std::vector<std::uint32_t> fill(index.keyStart.begin(), index.keyStart.end() - 1);
    for (std::size_t i = 0; i < index.edges.size(); ++i)
        forEachKey(index.edges[i], [&](int key) {
            index.keyEdges[fill[static_cast<std::size_t>(key)]++] = static_cast<std::uint16_t>(i);
        });
}

void fileMinutiae(ProbeIndex& index, const MatchModel& probe, const MatcherParameters& p)
{
    const auto& ms = probe.minutiae;
    const std::size_t n = ms.size();
    index.count = static_cast<int>(n);
    index.tolerance.resize(n * n);
    float largest = 0;
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t i = 0; i < n; ++i) {
            // As the pairing step forms it around the anchor a.
            const MatchMinutia& m = ms[i];
            const float r2 = (m.x - ms[a].x) * (m.x - ms[a].x) + (m.y - ms[a].y) * (m.y - ms[a].y);
            const float tolerance = p.pairDistance + p.pairDistanceSlope * std::sqrt(r2);
            index.tolerance[a * n + i] = tolerance;
            largest = std::max(largest, tolerance);
        }
    index.cellStart.assign(2, 0); // no cells but the empty one
    index.cellItems.assign(ProbeIndex::kListCopy, 0);
    if (n == 0)
        return;
    const float reach = largest + kMargin;
    float x0 = ms[0].x, y0 = ms[0].y, x1 = x0, y1 = y0;
    for (const auto& m : ms) {
        x0 = std::min(x0, m.x);
        y0 = std::min(y0, m.y);
        x1 = std::max(x1, m.x);
        y1 = std::max(y1, m.y);
    }
    constexpr float cell = ProbeIndex::kCell;
    index.gridX = x0 - reach;
    index.gridY = y0 - reach;
    index.gridCols = static_cast<int>((x1 - x0 + 2 * reach) / cell) + 1;
    index.gridRows = static_cast<int>((y1 - y0 + 2 * reach) / cell) + 1;
    auto forEachCell = [&](const MatchMinutia& m, auto&& use) {
        const float x = m.x - index.gridX, y = m.y - index.gridY;
        const int c0 = std::max(0, static_cast<int>((x - reach) / cell));
        const int c1 = std::min(index.gridCols - 1, static_cast<int>((x + reach) / cell));
        const int r0 = std::max(0, static_cast<int>((y - reach) / cell));
        const int r1 = std::min(index.gridRows - 1, static_cast<int>((y + reach) / cell));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                // Distance from the minutia to the cell's square.
                const float dx =
                    std::max({0.0f, static_cast<float>(c) * cell - x, x - static_cast<float>(c + 1) * cell});
                const float dy =
                    std::max({0.0f, static_cast<float>(r) * cell - y, y - static_cast<float>(r + 1) * cell});
                if (dx * dx + dy * dy <= reach * reach)
                    use(static_cast<std::size_t>(r * index.gridCols + c));
            }
    };
    index.cellStart.assign(static_cast<std::size_t>(index.gridCols * index.gridRows) + 2, 0);
    for (const auto& m : ms)
        forEachCell(m, [&](std::size_t c) { ++index.cellStart[c + 1]; });
    for (std::size_t c = 1; c < index.cellStart.size(); ++c)
        index.cellStart[c] += index.cellStart[c - 1];
    index.cellItems.resize(index.cellStart.back() + ProbeIndex::kListCopy);
    std::vector<std::uint32_t> fill(index.cellStart.begin(), index.cellStart.end() - 2);
    for (std::size_t i = 0; i < n; ++i)
        forEachCell(ms[i], [&](std::size_t c) { index.cellItems[fill[c]++] = static_cast<std::uint8_t>(i); });
}

} // namespace

ProbeIndex ProbeIndex::build(const MatchModel& probe, const MatcherParameters& p)
{
    ProbeIndex index;
    fileEdges(index, probe, p);
    fileMinutiae(index, probe, p);
    return index;
}

std::size_t ProbeIndex::memoryBytes() const
{
    return sizeof(ProbeIndex) + edges.capacity() * sizeof(Edge) + keyStart.capacity() * sizeof(std::uint32_t) +
           keyEdges.capacity() * sizeof(std::uint16_t) + tolerance.capacity() * sizeof(float) +
           cellStart.capacity() * sizeof(std::uint32_t) + cellItems.capacity();
}

const ProbeIndex& probeIndexOf(const MatchModel& probe, const MatcherParameters& p)
{
    if (probe.probeIndex)
        return *probe.probeIndex;
    struct Cached {
        std::uint64_t serial = 0;
        ProbeIndex index;
    };
    thread_local Cached cached;
    if (cached.serial != probe.serial) {
        cached.index = ProbeIndex::build(probe, p);
        cached.serial = probe.serial;
    }
    return cached.index;
}

} // namespace gp::engine
