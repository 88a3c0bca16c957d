#pragma once

// Internal: the match-ready form of one view, with tables built once so that comparisons do no setup work.

#include <cstdint>
#include <memory>
#include <vector>

#include "fingerprint/engine/Features.h"
#include "fingerprint/engine/LocalDescriptor.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

// Angles here are in image convention (y down, clockwise positive), in 1/256 turns where stored as bytes.
struct MatchMinutia {
    float x = 0, y = 0;
    float angle = 0;
    std::uint8_t angle8 = 0;
    std::uint8_t type = 0;
};

// A pair of neighbouring minutiae described independently of rotation and translation.
struct MatchEdge {
    float length = 0;
    std::uint8_t from = 0, to = 0;
    std::uint8_t relFrom = 0, relTo = 0; // edge direction minus each end's direction
};

// Most neighbour edges come in pairs, a->b and b->a, one the exact reverse of the other (same length, end angles
// swapped and turned half round). Such a pair fits another pair as one, so a template keeps one edge of each pair.
MatchEdge reversed(const MatchEdge& e);
// The edges as a template keeps them: first the edges that stand for their reverse too (`twins` of them), then
// the rest; each part in EdgeKey order, so that a search looks keys up in turn.
void compactEdges(const std::vector<MatchEdge>& directed, std::vector<MatchEdge>& edges, std::uint16_t& twins);

struct ProbeIndex;

// Its size has a fixed bound whatever the features: at most kMaxMinutiae minutiae, on at most kMaxSide px square
// (minutiae outside it are dropped, a larger size is cut to it, a larger flow grid is left out). Images and records
// of real prints lie well inside (ImageLimits, kMaxRecordSide), so the bound changes nothing for them; a view then
// takes at most kMaxBytes, kMaxProbeBytes with the probe-side tables.
struct MatchModel {
    static constexpr float kCell = 16.0f;
    static constexpr std::size_t kMaxMinutiae = 255;
    static constexpr int kMaxSide = 2048;
    static constexpr int kMaxFlowSide = kMaxSide / FlowGrid::kCell + 1;
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr std::size_t kMaxProbeBytes = 3 * 1024 * 1024;

    std::uint64_t serial = 0; // tells models apart for tables kept per probe
    std::vector<MatchMinutia> minutiae;
    std::vector<MatchEdge> edges; // compacted (see compactEdges): the first twinEdges stand for their reverse too
    std::uint16_t twinEdges = 0;
    std::vector<std::uint16_t> edgeKeys; // the EdgeKey of each edge, which the vote looks up for every probe
    std::vector<MatchEdge> probeEdges;   // the edges to the nearest few neighbours, used when this print is the probe;
                                         // empty when that would be all edges
    std::shared_ptr<const ProbeIndex> probeIndex; // built for prints that come as probes (probeModel)
    std::size_t probeIndexBytes = 0;              // and the memory it takes
    int gridCols = 0, gridRows = 0;
    std::vector<std::uint16_t> cellStart; // gridCols * gridRows + 1
    std::vector<std::uint8_t> cellItems;
    std::vector<std::uint64_t> rowMask; // per grid row, a bit for each cell holding minutiae; empty when the grid is
                                        // wider than 64 cells
    int flowCols = 0, flowRows = 0;
    std::vector<std::uint8_t> flow; // FlowGrid cells
    int flowArea = 0;               // cells with a direction
    int periodCols = 0, periodRows = 0;
    std::vector<std::uint8_t> period; // PeriodGrid cells over the flow grid; empty when the view carries none
    std::vector<float> hullX, hullY;  // convex hull of the minutiae, widened a little, counter-clockwise on screen
    // One per minutia, built for prints that come as probes; other prints get theirs when a comparison needs them
    // (rarely: kept out of the gallery, whose comparisons slow down when its models take more memory).
    std::vector<LocalDescriptor> descriptors;

    // The tables every print needs; probeModel() adds those of a print compared with many templates.
    static MatchModel build(const FeatureSet& features, const MatcherParameters& p);
    std::size_t memoryBytes() const;
    bool inside(float x, float y) const;
    // The flow cell under (x, y): 0 off the grid or where the print has no direction, else 1..FlowGrid::kSteps.
    std::uint8_t flowAt(float x, float y) const
    {
        if (x < 0 || y < 0)
            return 0;
        const int cx = static_cast<int>(x / FlowGrid::kCell), cy = static_cast<int>(y / FlowGrid::kCell);
        if (cx >= flowCols || cy >= flowRows)
            return 0;
        return flow[static_cast<std::size_t>(cy * flowCols + cx)];
    }
    // Asks the processor to fetch the tables a comparison reads, so that a search can have the next template on
    // its way while it compares this one.
    void prefetch() const;
    static void prefetch(const void* at, std::size_t bytes);
};

} // namespace gp::engine
