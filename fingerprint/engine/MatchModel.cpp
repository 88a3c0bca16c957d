#include "fingerprint/engine/MatchModel.h"

#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/EdgeDirection.h"
#include "fingerprint/engine/EdgeKey.h"
#include "fingerprint/engine/PerThread.h"
#include "fingerprint/engine/Template.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>

#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

static_assert(MatchModel::kMaxSide >= kMaxRecordSide && MatchModel::kMaxSide >= ImageLimits{}.maxSide,
              "every record and every extracted print lies inside the model's bound");

namespace {

void buildHull(MatchModel& model, std::vector<std::pair<float, float>>& pts, std::vector<std::pair<float, float>>& hull)
{
    const auto& ms = model.minutiae;
    pts.clear();
    for (const auto& m : ms)
        pts.emplace_back(m.x, m.y);
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3)
        return;
    auto cross = [](auto o, auto a, auto b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    hull.resize(2 * pts.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0)
            --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k - 1);
    float cx = 0, cy = 0;
    for (const auto& h : hull) {
        cx += h.first;
        cy += h.second;
    }
    cx /= static_cast<float>(hull.size());
    cy /= static_cast<float>(hull.size());
    // Minutiae right at the hull still count as inside after a small misalignment.
    constexpr float kMargin = 10.0f;
    model.hullX.reserve(hull.size());
    model.hullY.reserve(hull.size());
    for (const auto& h : hull) {
        const float dx = h.first - cx, dy = h.second - cy;
        const float len = std::max(std::sqrt(dx * dx + dy * dy), 1e-3f);
        model.hullX.push_back(h.first + dx / len * kMargin);
        model.hullY.push_back(h.second + dy / len * kMargin);
    }
}

// Working memory of building a model, kept per thread so that importing many records allocates only the model's
// own tables.
struct BuildScratch {
    std::vector<float> distance; // n x n, row by row: the length of the edge from minutia i to j
    std::vector<std::uint64_t> keys;
    std::vector<std::pair<float, std::size_t>> near;
    std::vector<MatchEdge> directed;
    std::vector<std::uint16_t> fill;
    std::vector<std::pair<float, float>> points, hull;
};

// The distances between every two minutiae, each pair's computed once (the same from either end: the differences
// only change sign), as maths::hypot gives them.
void distances(const std::vector<MatchMinutia>& minutiae, std::vector<float>& distance)
{
    const std::size_t n = minutiae.size();
    distance.resize(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        const MatchMinutia& a = minutiae[i];
        distance[i * n + i] = 0;
        for (std::size_t j = i + 1; j < n; ++j) {
            const MatchMinutia& b = minutiae[j];
            const auto dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
            const auto d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
            distance[i * n + j] = d;
            distance[j * n + i] = d;
        }
    }
}

// The neighbours of minutia i within the edge lengths, at most p.neighbours of them, closest first (the earlier
// minutia first among equal distances): (distance, minutia). `row` holds the distances from i. Distances are never
// negative, so their bit patterns order as they do, and a key of distance and minutia orders as the result must.
void nearest(const float* row, std::size_t n, std::size_t i, const MatcherParameters& p,
             std::vector<std::uint64_t>& keys, std::vector<std::pair<float, std::size_t>>& near)
{
    near.clear();
    const auto k = static_cast<std::size_t>(std::max(0, p.neighbours));
    if (k == 0)
        return;
    keys.resize(n);
    std::size_t count = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const float d = row[j];
        keys[count] = std::uint64_t{std::bit_cast<std::uint32_t>(d)} << 32 | j;
        count += static_cast<std::size_t>(j != i && d >= p.minEdgeLength && d <= p.maxEdgeLength);
    }
    // The k smallest keys, kept in order at the front (few enter once k are there).
    std::size_t kept = 0;
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint64_t key = keys[t];
        if (kept == k && key >= keys[k - 1])
            continue;
        std::size_t at = kept < k ? kept++ : k - 1;
        for (; at > 0 && key < keys[at - 1]; --at)
            keys[at] = keys[at - 1];
        keys[at] = key;
    }
    for (std::size_t t = 0; t < kept; ++t)
        near.emplace_back(std::bit_cast<float>(static_cast<std::uint32_t>(keys[t] >> 32)),
                          static_cast<std::size_t>(keys[t] & 0xFFFFFFFFu));
}

} // namespace

MatchEdge reversed(const MatchEdge& e)
{
    MatchEdge r = e;
    r.from = e.to;
    r.to = e.from;
    r.relFrom = static_cast<std::uint8_t>(e.relTo + 128);
    r.relTo = static_cast<std::uint8_t>(e.relFrom + 128);
    return r;
}

namespace {
struct CompactScratch {
    std::vector<std::uint16_t> byFrom;
    std::vector<std::uint32_t> paired, single, buffer; // EdgeKey << 16 | edge index
};

// Sorts EdgeKey << 16 | index items by key, those of one key in the order given (two stable passes of 7 bits).
void sortByKey(std::vector<std::uint32_t>& items, std::vector<std::uint32_t>& buffer)
{
    static_assert(EdgeKey::kCount <= 1 << 14, "two passes of 7 bits cover every key");
    buffer.resize(items.size());
    for (const int shift : {16, 23}) {
        std::array<std::uint32_t, 129> start{};
        for (const std::uint32_t v : items)
            ++start[((v >> shift) & 127u) + 1];
        for (std::size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const std::uint32_t v : items)
            buffer[start[(v >> shift) & 127u]++] = v;
        items.swap(buffer);
    }
}
} // namespace

void compactEdges(const std::vector<MatchEdge>& directed, std::vector<MatchEdge>& edges, std::uint16_t& twins)
{
    CompactScratch& scratch = perThread<CompactScratch>([] {});
    // Edges by the minutia they start from (each pair of ends comes once); an edge stands for its reverse when the
    // reverse is stored exactly as reversed() makes it (rounding of the direction can make the two disagree by a
    // step).
    std::array<std::uint16_t, 257> start{};
    for (const MatchEdge& e : directed)
        ++start[e.from + 1u];
    for (std::size_t m = 1; m < start.size(); ++m)
        start[m] = static_cast<std::uint16_t>(start[m] + start[m - 1]);
    std::vector<std::uint16_t>& byFrom = scratch.byFrom;
    byFrom.resize(directed.size());
    std::array<std::uint16_t, 256> fill{};
    std::copy(start.begin(), start.end() - 1, fill.begin());
    for (std::size_t i = 0; i < directed.size(); ++i)
        byFrom[fill[directed[i].from]++] = static_cast<std::uint16_t>(i);
    auto find = [&](std::uint8_t from, std::uint8_t to) -> const MatchEdge* {
        for (std::uint16_t k = start[from]; k < start[from + 1u]; ++k)
            if (directed[byFrom[k]].to == to)
                return &directed[byFrom[k]];
        return nullptr;
    };
    auto same = [](const MatchEdge& a, const MatchEdge& b) {
        return a.length == b.length && a.from == b.from && a.to == b.to && a.relFrom == b.relFrom && a.relTo == b.relTo;
    };
    std::vector<std::uint32_t>& paired = scratch.paired;
    std::vector<std::uint32_t>& single = scratch.single;
    paired.clear();
    single.clear();
    for (std::size_t i = 0; i < directed.size(); ++i) {
        const MatchEdge& e = directed[i];
        const MatchEdge* r = find(e.to, e.from);
        const auto keyed =
            static_cast<std::uint32_t>(EdgeKey::of(e.length, e.relFrom, e.relTo)) << 16 | static_cast<std::uint32_t>(i);
        if (r != nullptr && same(*r, reversed(e))) {
            if (e.from < e.to)
                paired.push_back(keyed);
        } else {
            single.push_back(keyed);
        }
    }
    sortByKey(paired, scratch.buffer);
    sortByKey(single, scratch.buffer);
    edges.clear();
    edges.reserve(paired.size() + single.size());
    for (const std::uint32_t keyed : paired)
        edges.push_back(directed[keyed & 0xFFFFu]);
    for (const std::uint32_t keyed : single)
        edges.push_back(directed[keyed & 0xFFFFu]);
    twins = static_cast<std::uint16_t>(paired.size());
}

MatchModel MatchModel::build(const FeatureSet& features, const MatcherParameters& p)
{
    static std::atomic<std::uint64_t> serials{0};
    BuildScratch& scratch = perThread<BuildScratch>([] {});
    MatchModel model;
    model.serial = ++serials;
    model.minutiae.reserve(std::min(features.minutiae.size(), kMaxMinutiae));
    for (const Minutia& f : features.minutiae) {
        if (model.minutiae.size() == kMaxMinutiae)
            break;
        if (f.x < 0 || f.y < 0 || f.x > kMaxSide || f.y > kMaxSide)
            continue; // not on any image a print comes from
        MatchMinutia m;
        m.x = static_cast<float>(f.x);
        m.y = static_cast<float>(f.y);
        // Records count angles counter-clockwise with y down; here they turn the way image coordinates do.
        m.angle = std::fmod(kTurn - f.angle, kTurn);
        m.angle8 = byteAngle(m.angle);
        m.type = static_cast<std::uint8_t>(f.type);
        model.minutiae.push_back(m);
    }
    const std::size_t n = model.minutiae.size();

    // Edges to the nearest neighbours of each minutia.
    distances(model.minutiae, scratch.distance);
    std::vector<std::pair<float, std::size_t>>& near = scratch.near;
    std::vector<MatchEdge>& directed = scratch.directed;
    directed.clear();
    const bool probeSubset = p.probeNeighbours < p.neighbours;
    if (probeSubset)
        model.probeEdges.reserve(n * static_cast<std::size_t>(std::max(0, p.probeNeighbours)));
    for (std::size_t i = 0; i < n; ++i) {
        nearest(scratch.distance.data() + i * n, n, i, p, scratch.keys, near);
        const MatchMinutia& a = model.minutiae[i];
        const std::size_t k = near.size();
        for (std::size_t e = 0; e < k; ++e) {
            const MatchMinutia& b = model.minutiae[near[e].second];
            MatchEdge edge;
            edge.length = near[e].first;
            edge.from = static_cast<std::uint8_t>(i);
            edge.to = static_cast<std::uint8_t>(near[e].second);
            const std::uint8_t dir8 = edgeDirection(b.x - a.x, b.y - a.y);
            edge.relFrom = static_cast<std::uint8_t>(dir8 - a.angle8);
            edge.relTo = static_cast<std::uint8_t>(dir8 - b.angle8);
            // An edge to a near neighbour on the probe side is very likely among the candidate's longer edge lists.
            // (Kept only when it is a true subset; otherwise the probe walks all edges.)
            if (probeSubset && e < static_cast<std::size_t>(p.probeNeighbours))
                model.probeEdges.push_back(edge);
            directed.push_back(edge);
        }
    }
    compactEdges(directed, model.edges, model.twinEdges);
    model.edgeKeys.reserve(model.edges.size());
    for (const MatchEdge& e : model.edges)
        model.edgeKeys.push_back(static_cast<std::uint16_t>(EdgeKey::of(e.length, e.relFrom, e.relTo)));

    // Spatial grid for the pairing step.
    const int width = std::clamp(features.width, 1, kMaxSide), height = std::clamp(features.height, 1, kMaxSide);
    model.gridCols = static_cast<int>(std::ceil(static_cast<float>(width) / kCell)) + 1;
    model.gridRows = static_cast<int>(std::ceil(static_cast<float>(height) / kCell)) + 1;
    const auto cells = static_cast<std::size_t>(model.gridCols * model.gridRows);
    model.cellStart.assign(cells + 1, 0);
    auto cellOf = [&](const MatchMinutia& m) {
        const int cx = std::clamp(static_cast<int>(m.x / kCell), 0, model.gridCols - 1);
        const int cy = std::clamp(static_cast<int>(m.y / kCell), 0, model.gridRows - 1);
        return static_cast<std::size_t>(cy * model.gridCols + cx);
    };
    for (const auto& m : model.minutiae)
        ++model.cellStart[cellOf(m) + 1];
    for (std::size_t c = 1; c <= cells; ++c)
        model.cellStart[c] = static_cast<std::uint16_t>(model.cellStart[c] + model.cellStart[c - 1]);
    model.cellItems.resize(n);
    std::vector<std::uint16_t>& fill = scratch.fill;
    fill.assign(model.cellStart.begin(), model.cellStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        model.cellItems[fill[cellOf(model.minutiae[i])]++] = static_cast<std::uint8_t>(i);
    if (model.gridCols <= 64) {
        model.rowMask.assign(static_cast<std::size_t>(model.gridRows), 0);
        for (std::size_t c = 0; c < cells; ++c)
            if (model.cellStart[c + 1] > model.cellStart[c])
                model.rowMask[c / static_cast<std::size_t>(model.gridCols)] |=
                    std::uint64_t{1} << (c % static_cast<std::size_t>(model.gridCols));
    }

    const FlowGrid& flow = features.flow;
    if (!flow.empty() && flow.cols > 0 && flow.rows > 0 && flow.cols <= kMaxFlowSide && flow.rows <= kMaxFlowSide &&
        flow.cells.size() == static_cast<std::size_t>(flow.cols) * static_cast<std::size_t>(flow.rows)) {
        model.flowCols = features.flow.cols;
        model.flowRows = features.flow.rows;
        model.flow = features.flow.cells;
        for (std::uint8_t& v : model.flow)
            if (v > FlowGrid::kSteps)
                v = 0; // not a direction: treated as no print there
        // The period counts only on the grid it was made for.
        constexpr int step = PeriodGrid::kCell / FlowGrid::kCell;
        const PeriodGrid& period = features.period;
        if (period.cols == (flow.cols + step - 1) / step && period.rows == (flow.rows + step - 1) / step &&
            period.cells.size() == static_cast<std::size_t>(period.cols) * static_cast<std::size_t>(period.rows)) {
            model.periodCols = period.cols;
            model.periodRows = period.rows;
            model.period = period.cells;
        }
        model.flowArea = static_cast<int>(
            std::count_if(model.flow.begin(), model.flow.end(), [](std::uint8_t v) { return v != 0; }));
    }
    buildHull(model, scratch.points, scratch.hull);
    return model;
}

void MatchModel::prefetch(const void* at, std::size_t bytes)
{
#if GP_SSE2
    const char* const begin = static_cast<const char*>(at);
    for (const char* line = begin; line < begin + bytes; line += 64)
        _mm_prefetch(line, _MM_HINT_T0);
#else
    (void)at;
    (void)bytes;
#endif
}

namespace {
template <class T> void prefetchAll(const std::vector<T>& v)
{
    MatchModel::prefetch(v.data(), v.size() * sizeof(T));
}
} // namespace

void MatchModel::prefetch() const
{
    prefetchAll(minutiae);
    prefetchAll(edges);
    prefetchAll(edgeKeys);
    prefetchAll(cellStart);
    prefetchAll(cellItems);
    prefetchAll(rowMask);
    prefetchAll(flow);
}

bool MatchModel::inside(float x, float y) const
{
    const std::size_t n = hullX.size();
    if (n < 3)
        return false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const float cross = (hullX[i] - hullX[j]) * (y - hullY[j]) - (hullY[i] - hullY[j]) * (x - hullX[j]);
        if (cross < 0)
            return false;
    }
    return true;
}

std::size_t MatchModel::memoryBytes() const
{
    return sizeof(MatchModel) + minutiae.capacity() * sizeof(MatchMinutia) +
           (edges.capacity() + probeEdges.capacity()) * sizeof(MatchEdge) +
           edgeKeys.capacity() * sizeof(std::uint16_t) + cellStart.capacity() * sizeof(std::uint16_t) +
           probeIndexBytes + cellItems.capacity() + rowMask.capacity() * sizeof(std::uint64_t) + flow.capacity() +
           period.capacity() + (hullX.capacity() + hullY.capacity()) * sizeof(float) +
           descriptors.capacity() * sizeof(LocalDescriptor);
}

} // namespace gp::engine
