/*
 * Turns one probe print into lookup tables, so that a comparison finds fitting edges and nearby
 * minutiae through lists instead of scanning the whole print. ProbeIndex::build runs four passes
 * over the match model, each filling its own fields: edges by key, minutiae with their tolerances
 * and grid, flow cells and period cells. The key and grid tables are laid out the same way: count,
 * prefix sum, then fill, which makes each list one contiguous run. probeIndexOf returns the index
 * a print carries or one from a small cache of the calling thread.
 */
#include "fingerprint/engine/ProbeIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/EdgeKey.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/PerThread.h"

namespace gp::engine {

namespace {

// Float rounding in a length or a mapped position is far below this; a key or cell too many costs one extra check.
constexpr float kMargin = 0.5f;

// Lists the edges in both directions, then files each under every key that its length and angle
// tolerances reach. The spreading is done here, once per probe, so that a candidate edge needs
// only the list of its own key.
void fileEdges(ProbeIndex& index, const MatchModel& probe, const MatcherParameters& p)
{
    const float turns = p.edgeAngleTolerance / kTurn;
    // Rounded to the nearest 1/256 turn: a tenth of a turn is 25.6 and becomes 26.
    index.angleTolerance = static_cast<int>(turns * 256.0f + 0.5f);
    const int at = index.angleTolerance;
    auto add = [&](const MatchEdge& e, std::uint8_t alone, std::uint8_t withTwin) {
        // The low bounds wrap in their byte as angles do: a relFrom of 3 less a tolerance of 8 is
        // stored as 251.
        index.edges.push_back({e.length,
                               p.edgeLengthTolerance + p.edgeLengthSlope * e.length,
                               e.from,
                               e.to,
                               e.relFrom,
                               e.relTo,
                               static_cast<std::uint8_t>(e.relFrom - at),
                               static_cast<std::uint8_t>(e.relTo - at),
                               {alone, static_cast<std::uint8_t>(alone + withTwin)}});
    };
    std::vector<MatchEdge> compact;
    std::uint16_t twins = probe.twinEdges;
    // The compacted list comes with its own twin count, which replaces the model's; the count and
    // the list must stay together, as the loop below tells twins by position alone.
    if (!probe.probeEdges.empty())
        compactEdges(probe.probeEdges, compact, twins);
    const std::vector<MatchEdge>& edges = probe.probeEdges.empty() ? probe.edges : compact;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (i < twins) {
            add(edges[i], 1, 1);
            add(reversed(edges[i]), 1, 1);
        } else {
            add(edges[i], 1, 0);
            add(reversed(edges[i]), 0, 1);
        }
    }
    constexpr int bins = EdgeKey::kAngleBins;
    auto forEachKey = [&](const ProbeIndex::Edge& e, auto&& use) {
        const int l0 = std::max(0, static_cast<int>((e.length - e.tolerance - kMargin) / EdgeKey::kLengthStep));
        // An edge whose whole length range lies past the last bin has l0 above l1 and is filed
        // under no key.
        const int l1 = std::min(EdgeKey::kLengthBins - 1,
                                static_cast<int>((e.length + e.tolerance + kMargin) / EdgeKey::kLengthStep));
        // The angle bins may run below 0 or past the last one here; the mask in the loop wraps
        // them, so bin -1 becomes the last bin. This needs a power of two for the number of bins.
        const int f0 = (e.relFrom - at) >> EdgeKey::kAngleShift, f1 = (e.relFrom + at) >> EdgeKey::kAngleShift;
        const int t0 = (e.relTo - at) >> EdgeKey::kAngleShift, t1 = (e.relTo + at) >> EdgeKey::kAngleShift;
        for (int f = f0; f <= f1; ++f)
            for (int t = t0; t <= t1; ++t)
                for (int l = l0; l <= l1; ++l)
                    use(((f & (bins - 1)) * bins + (t & (bins - 1))) * EdgeKey::kLengthBins + l);
    };
    // Counts go one place up, so that the sums turn entry k into the start of list k and entry k +
    // 1 into its end: lists of 2, 0 and 3 items give 0, 2, 2, 5.
    index.keyStart.assign(static_cast<std::size_t>(bins * bins * EdgeKey::kLengthBins) + 1, 0);
    for (const auto& e : index.edges)
        forEachKey(e, [&](int key) { ++index.keyStart[static_cast<std::size_t>(key) + 1]; });
    for (std::size_t k = 1; k < index.keyStart.size(); ++k)
        index.keyStart[k] += index.keyStart[k - 1];
    // The extra items let a read of a full group from the last list stay inside the vector.
    index.keyEdges.resize(index.keyStart.back() + ProbeIndex::kEdgeListCopy);
    std::vector<std::uint32_t> fill(index.keyStart.begin(), index.keyStart.end() - 1);
    // Has to visit the same keys as the counting pass, or one list would run into the next. Each
    // list ends up in ascending edge order.
    for (std::size_t i = 0; i < index.edges.size(); ++i)
        forEachKey(index.edges[i], [&](int key) {
            index.keyEdges[fill[static_cast<std::size_t>(key)]++] = static_cast<std::uint16_t>(i);
        });
}

// Copies the minutiae into padded arrays, tabulates the pairing tolerance for each anchor and
// minutia, and builds the grid at several reaches.
void fileMinutiae(ProbeIndex& index, const MatchModel& probe, const MatcherParameters& p)
{
    const auto& ms = probe.minutiae;
    const std::size_t n = ms.size();
    index.count = static_cast<int>(n);
    // Five minutiae take eight places, so that groups of four never run past the end.
    index.padded = (n + 3) / 4 * 4;
    index.x.assign(index.padded, 0.0f);
    index.y.assign(index.padded, 0.0f);
    index.angle.assign(index.padded, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        index.x[i] = ms[i].x;
        index.y[i] = ms[i].y;
        index.angle[i] = ms[i].angle;
    }
    index.tolerance.assign(n * index.padded, 0.0f);
    float largest = 0;
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t i = 0; i < n; ++i) {
            // As the pairing step forms it around the anchor a.
            const MatchMinutia& m = ms[i];
            const float r2 = (m.x - ms[a].x) * (m.x - ms[a].x) + (m.y - ms[a].y) * (m.y - ms[a].y);
            const float tolerance = p.pairDistance + p.pairDistanceSlope * std::sqrt(r2);
            index.tolerance[a * index.padded + i] = tolerance;
            largest = std::max(largest, tolerance);
        }
    // Set up before the early return, so that a probe without minutiae still has valid, empty
    // lists at every level.
    index.cellStride = 2; // no cells but the empty one
    index.cellStart.assign(ProbeIndex::kLevels * index.cellStride, 0);
    index.levelLimit.fill(std::numeric_limits<float>::infinity());
    index.cellItems.assign(ProbeIndex::kListCopy, 0);
    if (n == 0)
        return;
    index.largestTolerance = largest;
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
    // The box is widened by the reach on both sides: minutiae spanning 100 with a reach of 20 need
    // 140 / 8 = 17.5, so 18 columns.
    index.gridCols = static_cast<int>((x1 - x0 + 2 * reach) / cell) + 1;
    index.gridRows = static_cast<int>((y1 - y0 + 2 * reach) / cell) + 1;
    const auto cells = static_cast<std::size_t>(index.gridCols * index.gridRows);
    // A probe minutia i pairs with a point q only if |q - i| <= d0 + s * |i - anchor| <= d0 + s * (|q - i| +
    // |q - anchor|), so |q - i| <= (d0 + s * |q - anchor|) / (1 - s): points near the anchor look at a grid of a
    // smaller reach.
    const float d0 = p.pairDistance, slope = p.pairDistanceSlope;
    // The bound divides by both slope and 1 - slope. Outside this range the limits stay infinite
    // and the first level, at full reach, serves every point.
    const bool levelled = slope > 0 && slope < 1;
    std::array<float, ProbeIndex::kLevels> within{};
    for (std::size_t level = 0; level < ProbeIndex::kLevels; ++level) {
        within[level] = reach;
        if (level + 1 == ProbeIndex::kLevels)
            break;
        index.levelLimit[level] = std::numeric_limits<float>::infinity();
        if (!levelled)
            continue;
        within[level] = std::min(reach, 10.0f + 4.0f * static_cast<float>(level));
        // With d0 = 8, slope = 0.1 and a reach of 10, this is (9.5 * 0.9 - 8) / 0.1 = 5.5, a
        // squared limit of 30.25.
        const float upTo = ((within[level] - kMargin) * (1 - slope) - d0) / slope; // anchor distance it serves
        // A limit of -1 lies below any squared distance, so a level too small for even the anchor
        // itself is not chosen. A level already at full reach keeps its infinite limit.
        if (within[level] < reach)
            index.levelLimit[level] = upTo >= 0 ? upTo * upTo : -1.0f;
    }
    // Every cell within the full reach of a minutia, with its squared distance to the minutia's square; each level
    // takes those within its own reach.
    auto forEachCell = [&](const MatchMinutia& m, auto&& use) {
        const float x = m.x - index.gridX, y = m.y - index.gridY;
        const int c0 = std::max(0, static_cast<int>((x - reach) / cell));
        const int c1 = std::min(index.gridCols - 1, static_cast<int>((x + reach) / cell));
        const int r0 = std::max(0, static_cast<int>((y - reach) / cell));
        const int r1 = std::min(index.gridRows - 1, static_cast<int>((y + reach) / cell));
        for (int r = r0; r <= r1; ++r) {
            // Zero when the minutia lies within the row, else the gap to the nearer border: row 2
            // spans 16 to 24, so y = 10 gives 6.
            const float dy = std::max({0.0f, static_cast<float>(r) * cell - y, y - static_cast<float>(r + 1) * cell});
            for (int c = c0; c <= c1; ++c) {
                const float dx =
                    std::max({0.0f, static_cast<float>(c) * cell - x, x - static_cast<float>(c + 1) * cell});
                const float d2 = dx * dx + dy * dy;
                for (std::size_t level = 0; level < ProbeIndex::kLevels; ++level)
                    if (d2 <= within[level] * within[level])
                        use(level * index.cellStride + static_cast<std::size_t>(r * index.gridCols + c));
            }
        }
    };
    // One entry more for the empty cell and one for its end, which is also where the next level's
    // lists begin.
    index.cellStride = cells + 2;
    index.cellStart.assign(ProbeIndex::kLevels * index.cellStride, 0);
    for (const auto& m : ms)
        forEachCell(m, [&](std::size_t c) { ++index.cellStart[c + 1]; });
    // One run of lists, level after level; each level's last cell (at cells) stays empty.
    for (std::size_t c = 1; c < index.cellStart.size(); ++c)
        index.cellStart[c] += index.cellStart[c - 1];
    index.cellItems.resize(index.cellStart.back() + ProbeIndex::kListCopy);
    std::vector<std::uint32_t> fill(index.cellStart.begin(), index.cellStart.end());
    // Items are single bytes, so minutia indices have to stay below 256.
    for (std::size_t i = 0; i < n; ++i)
        forEachCell(ms[i], [&](std::size_t c) { index.cellItems[fill[c]++] = static_cast<std::uint8_t>(i); });
}

// Keeps only cells with a direction, so a comparison spends no time on empty background.
void fileFlow(ProbeIndex& index, const MatchModel& probe)
{
    const float cell = static_cast<float>(FlowGrid::kCell);
    for (int gy = 0; gy < probe.flowRows; ++gy)
        for (int gx = 0; gx < probe.flowCols; ++gx) {
            const std::uint8_t bin = probe.flow[static_cast<std::size_t>(gy * probe.flowCols + gx)];
            if (!bin)
                continue;
            index.flowX.push_back((static_cast<float>(gx) + 0.5f) * cell);
            index.flowY.push_back((static_cast<float>(gy) + 0.5f) * cell);
            index.flowBin.push_back(bin);
        }
    // Taken before the padding, so that the count covers real cells only.
    index.flowCells = index.flowBin.size();
    const std::size_t padded = (index.flowCells + 3) / 4 * 4;
    index.flowX.resize(padded, 0.0f);
    index.flowY.resize(padded, 0.0f);
    index.flowBin.resize(padded, 0);
}

// Left unpadded, unlike the flow cells: periodAgreement takes the last few cells one by one.
void filePeriods(ProbeIndex& index, const MatchModel& probe)
{
    const float cell = static_cast<float>(PeriodGrid::kCell);
    for (int gy = 0; gy < probe.periodRows; ++gy)
        for (int gx = 0; gx < probe.periodCols; ++gx) {
            const std::uint8_t period = probe.period[static_cast<std::size_t>(gy * probe.periodCols + gx)];
            if (!period)
                continue;
            index.periodX.push_back((static_cast<float>(gx) + 0.5f) * cell);
            index.periodY.push_back((static_cast<float>(gy) + 0.5f) * cell);
            index.period.push_back(period);
        }
}

} // namespace

// Starts from a fresh index because the edge, flow and period lists are appended to, not cleared.
ProbeIndex ProbeIndex::build(const MatchModel& probe, const MatcherParameters& p)
{
    ProbeIndex index;
    fileEdges(index, probe, p);
    fileMinutiae(index, probe, p);
    fileFlow(index, probe);
    filePeriods(index, probe);
    return index;
}

std::size_t ProbeIndex::memoryBytes() const
{
    // Counts capacity, not size, as that is what the vectors hold on to; the byte-sized arrays
    // need no factor.
    return sizeof(ProbeIndex) + edges.capacity() * sizeof(Edge) + keyStart.capacity() * sizeof(std::uint32_t) +
           keyEdges.capacity() * sizeof(std::uint16_t) +
           (x.capacity() + y.capacity() + angle.capacity() + tolerance.capacity()) * sizeof(float) +
           cellStart.capacity() * sizeof(std::uint32_t) + cellItems.capacity() +
           (flowX.capacity() + flowY.capacity()) * sizeof(float) + flowBin.capacity() +
           (periodX.capacity() + periodY.capacity()) * sizeof(float) + period.capacity();
}

void ProbeIndex::prefetch() const
{
    MatchModel::prefetch(edges.data(), edges.size() * sizeof(Edge));
    for (const std::vector<float>* v : {&x, &y, &angle, &flowX, &flowY})
        MatchModel::prefetch(v->data(), v->size() * sizeof(float));
    MatchModel::prefetch(flowBin.data(), flowBin.size());
}

// A reference into the cache is sure to hold only until this thread next asks for a print that is
// not cached, since that may overwrite its slot.
const ProbeIndex& probeIndexOf(const MatchModel& probe, const MatcherParameters& p)
{
    if (probe.probeIndex)
        return *probe.probeIndex;
    // A few, so that the views of a record used as the probe do not push each other out.
    struct Cached {
        std::uint64_t serial = 0;
        ProbeIndex index;
    };
    // The entries own vectors and so need a destructor at thread end, which perThread takes care
    // of; the plain counter below needs none.
    auto& cached = perThread<std::array<Cached, 4>>([] {});
    thread_local std::size_t next = 0;
    for (const Cached& c : cached)
        if (c.serial == probe.serial)
            return c.index;
    // Slots are replaced in turn, and a hit does not renew an entry: the fourth new print after
    // one was stored takes its place.
    Cached& slot = cached[next];
    next = (next + 1) % cached.size();
    slot.index = ProbeIndex::build(probe, p);
    // Written after the build, so that a build that throws leaves the slot's old serial and index
    // matched.
    slot.serial = probe.serial;
    return slot.index;
}

} // namespace gp::engine
