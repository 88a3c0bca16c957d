#pragma once

// Internal: the probe's side of the anchor phase. The tables of a probe print that are built once and reused for
// every template the probe meets: its neighbour edges filed by key, and a grid of the minutiae each point can pair.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;

struct ProbeIndex {
    struct Edge {
        float length, tolerance; // a candidate edge fits when its length is within tolerance...
        std::uint8_t from, to;
        std::uint8_t relFrom, relTo; // ...and both its relative angles are within the angle tolerance
        std::uint8_t lowFrom, lowTo; // relFrom and relTo less the angle tolerance
        // Votes of a fit with a candidate edge that stands alone [0] or also for its reverse [1]: 1, 2 for an edge
        // with a reverse; 1, 1 for one without; 0, 1 for the reverse of one without, which the probe does not
        // have, kept to meet the reverses the template does not store.
        std::uint8_t weight[2];
    };
    std::vector<Edge> edges;
    std::vector<std::uint32_t> keyStart; // per EdgeKey + 1, into keyEdges
    std::vector<std::uint16_t> keyEdges; // every edge under every key a fitting candidate edge can have (padded)
    int angleTolerance = 0;              // in 1/256 turns
    static constexpr std::size_t kEdgeListCopy = 16; // key lists are read this many items at a time

    int count = 0;                  // probe minutiae
    std::size_t padded = 0;         // count rounded up to four, the length of the arrays below
    std::vector<float> x, y, angle; // of each minutia, as MatchMinutia has them (zero in the padding)
    std::vector<float> tolerance;   // [anchor * padded + i]: pairing distance of minutia i around that anchor
    float largestTolerance = 0;     // of them all, which no pairing distance around a point among the minutiae exceeds
    // Grid over the probe: each cell lists the minutiae within `reach` of it, reach being the largest pairing
    // tolerance plus a margin, so a candidate minutia mapped back into the probe finds every minutia it can pair.
    static constexpr float kCell = 8.0f;
    static constexpr std::size_t kListCopy = 8; // lists are read this many items at a time (and padded for it)
    float gridX = 0, gridY = 0;                 // corner of cell (0, 0)
    int gridCols = 0, gridRows = 0;
    // The grid comes in kLevels reaches; level k serves points within sqrt(levelLimit[k]) of the anchor (the last
    // level, of the full reach, all others). Each level's cellStart has gridCols * gridRows + 2 entries, the last
    // cell always empty.
    static constexpr std::size_t kLevels = 5;
    std::array<float, kLevels - 1> levelLimit{};
    std::size_t cellStride = 0;
    std::vector<std::uint32_t> cellStart;
    std::vector<std::uint8_t> cellItems;

    // The probe's flow cells with a direction, in row order: their centres and directions (padded to four with
    // cells of direction 0).
    std::vector<float> flowX, flowY;
    std::vector<std::uint8_t> flowBin;
    // The probe's period cells with a value, in row order: their centres and periods.
    std::vector<float> periodX, periodY;
    std::vector<std::uint8_t> period;
    std::size_t flowCells = 0;

    static ProbeIndex build(const MatchModel& probe, const MatcherParameters& p);
    // Asks the cache for the tables a comparison reads whole or at random (not the key and cell tables, which the
    // lookups fetch ahead themselves).
    void prefetch() const;
    std::size_t memoryBytes() const;
};

// The probe's index: its own when it was built as a probe, else one built for it on this thread (kept while the
// same print keeps coming back, as in a one-to-many search).
const ProbeIndex& probeIndexOf(const MatchModel& probe, const MatcherParameters& p);

} // namespace gp::engine
