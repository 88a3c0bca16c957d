#include "fingerprint/engine/MatchModel.h"

#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/EdgeKey.h"
#include "fingerprint/engine/Template.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Simd.h"

namespace gp::engine {

static_assert(MatchModel::kMaxSide >= kMaxRecordSide && MatchModel::kMaxSide >= ImageLimits{}.maxSide,
              "every record and every extracted print lies inside the model's bound");

namespace {

std::uint8_t toByteAngle(float radians)
{
    const float turns = radians / kTurn;
    return static_cast<std::uint8_t>(static_cast<int>(maths::lround((turns - std::floor(turns)) * 256.0f)) & 0xFF);
}

void buildHull(MatchModel& model)
{
    const auto& ms = model.minutiae;
    std::vector<std::pair<float, float>> pts;
    for (const auto& m : ms)
        pts.emplace_back(m.x, m.y);
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3)
        return;
    auto cross = [](auto o, auto a, auto b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<float, float>> hull(2 * pts.size());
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
    for (const auto& h : hull) {
        const float dx = h.first - cx, dy = h.second - cy;
        const float len = std::max(std::sqrt(dx * dx + dy * dy), 1e-3f);
        model.hullX.push_back(h.first + dx / len * kMargin);
        model.hullY.push_back(h.second + dy / len * kMargin);
    }
}

// The neighbours of minutia i within the edge lengths, at most p.neighbours of them, closest first (the earlier
// minutia first among equal distances): (distance, minutia), the distance as maths::hypot gives it. A square root
// rounds monotonically and exactly on squares, so a minutia whose squared distance reaches the square of the
// farthest one kept cannot enter and needs no root.
void nearest(const std::vector<MatchMinutia>& minutiae, std::size_t i, const MatcherParameters& p,
             std::vector<std::pair<float, std::size_t>>& near)
{
    near.clear();
    const auto k = static_cast<std::size_t>(std::max(0, p.neighbours));
    if (k == 0)
        return;
    const MatchMinutia& a = minutiae[i];
    for (std::size_t j = 0; j < minutiae.size(); ++j) {
        if (j == i)
            continue;
        const MatchMinutia& b = minutiae[j];
        const auto dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
        const double d2 = dx * dx + dy * dy;
        if (near.size() == k) {
            const auto farthest = static_cast<double>(near.back().first);
            if (d2 >= farthest * farthest)
                continue;
        }
        const auto d = static_cast<float>(std::sqrt(d2));
        if (!(d >= p.minEdgeLength && d <= p.maxEdgeLength))
            continue;
        if (near.size() == k && !(d < near.back().first))
            continue;
        if (near.size() < k)
            near.emplace_back(d, j);
        std::size_t at = near.size() - 1;
        for (; at > 0 && d < near[at - 1].first; --at)
            near[at] = near[at - 1];
        near[at] = {d, j};
    }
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

void compactEdges(const std::vector<MatchEdge>& directed, std::vector<MatchEdge>& edges, std::uint16_t& twins)
{
    // Edges by the minutia they start from (each pair of ends comes once); an edge stands for its reverse when the
    // reverse is stored exactly as reversed() makes it (rounding of the direction can make the two disagree by a
    // step).
    std::array<std::uint16_t, 257> start{};
    for (const MatchEdge& e : directed)
        ++start[e.from + 1u];
    for (std::size_t m = 1; m < start.size(); ++m)
        start[m] = static_cast<std::uint16_t>(start[m] + start[m - 1]);
    std::vector<std::uint16_t> byFrom(directed.size());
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
    std::vector<std::pair<int, MatchEdge>> paired, single;
    for (const MatchEdge& e : directed) {
        const MatchEdge* r = find(e.to, e.from);
        const int key = EdgeKey::of(e.length, e.relFrom, e.relTo);
        if (r != nullptr && same(*r, reversed(e))) {
            if (e.from < e.to)
                paired.emplace_back(key, e);
        } else {
            single.emplace_back(key, e);
        }
    }
    auto byKey = [](const auto& x, const auto& y) { return x.first < y.first; };
    std::stable_sort(paired.begin(), paired.end(), byKey);
    std::stable_sort(single.begin(), single.end(), byKey);
    edges.clear();
    edges.reserve(paired.size() + single.size());
    for (const auto& keyed : paired)
        edges.push_back(keyed.second);
    for (const auto& keyed : single)
        edges.push_back(keyed.second);
    twins = static_cast<std::uint16_t>(paired.size());
}

MatchModel MatchModel::build(const FeatureSet& features, const MatcherParameters& p)
{
    static std::atomic<std::uint64_t> serials{0};
    MatchModel model;
    model.serial = ++serials;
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
        m.angle8 = toByteAngle(m.angle);
        m.type = static_cast<std::uint8_t>(f.type);
        model.minutiae.push_back(m);
    }
    const std::size_t n = model.minutiae.size();

    // Edges to the nearest neighbours of each minutia.
    std::vector<std::pair<float, std::size_t>> near;
    std::vector<MatchEdge> directed;
    for (std::size_t i = 0; i < n; ++i) {
        nearest(model.minutiae, i, p, near);
        const MatchMinutia& a = model.minutiae[i];
        const std::size_t k = near.size();
        for (std::size_t e = 0; e < k; ++e) {
            const MatchMinutia& b = model.minutiae[near[e].second];
            const float direction = maths::atan2(b.y - a.y, b.x - a.x);
            MatchEdge edge;
            edge.length = near[e].first;
            edge.from = static_cast<std::uint8_t>(i);
            edge.to = static_cast<std::uint8_t>(near[e].second);
            const std::uint8_t dir8 = toByteAngle(direction);
            edge.relFrom = static_cast<std::uint8_t>(dir8 - a.angle8);
            edge.relTo = static_cast<std::uint8_t>(dir8 - b.angle8);
            // An edge to a near neighbour on the probe side is very likely among the candidate's longer edge lists.
            // (Kept only when it is a true subset; otherwise the probe walks all edges.)
            if (p.probeNeighbours < p.neighbours && e < static_cast<std::size_t>(p.probeNeighbours))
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
    std::vector<std::uint16_t> fill(model.cellStart.begin(), model.cellStart.end() - 1);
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
        model.flowArea = static_cast<int>(
            std::count_if(model.flow.begin(), model.flow.end(), [](std::uint8_t v) { return v != 0; }));
    }
    buildHull(model);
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
           (hullX.capacity() + hullY.capacity()) * sizeof(float) + descriptors.capacity() * sizeof(LocalDescriptor);
}

} // namespace gp::engine
