#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gp::engine {

enum class MinutiaType : std::uint8_t { Other = 0, Ending = 1, Bifurcation = 2 };

// One minutia in pixels of the 500-dpi image. The angle is in radians, [0, 2*pi), counter-clockwise from the
// x axis with y pointing down the image, the way ISO/IEC 19794-2 records store it: for an ending it points along
// the ridge away from its end, for a bifurcation along the valley that ends there.
struct Minutia {
    int x = 0;
    int y = 0;
    float angle = 0.0f;
    MinutiaType type = MinutiaType::Ending;
    std::uint8_t quality = 0; // 0 = not reported, 1..100 = confidence
};

// Coarse ridge flow on a grid of square cells: 0 = no fingerprint there, 1..15 = ridge direction in 12-degree
// steps, (v - 1) * 12 + 6 degrees clockwise from the x axis in image coordinates. The matcher checks that two
// prints agree in flow where they overlap, which minutiae alone cannot tell on small or smooth prints.
struct FlowGrid {
    static constexpr int kCell = 16;
    static constexpr int kSteps = 15;
    int cols = 0;
    int rows = 0;
    std::vector<std::uint8_t> cells; // rows * cols, row by row

    bool empty() const { return cells.empty(); }
};

// Ridge period on square cells of two by two flow cells: 0 where it is unknown (no flow cell of it has a direction),
// else the distance from one ridge to the next in tenths of a pixel of the 500-dpi image. The spacing of the ridges
// is a trait of the finger that its minutiae and flow do not show, so the matcher checks that two prints agree in it
// too. The period changes slowly across a print (the extractor measures it smoothed over about 30 px), so cells
// twice the flow's lose little and keep a view near a kilobyte.
struct PeriodGrid {
    static constexpr int kCell = 2 * FlowGrid::kCell;
    int cols = 0;
    int rows = 0;
    std::vector<std::uint8_t> cells; // rows * cols, row by row

    bool empty() const { return cells.empty(); }
};

// The mutable extraction result.
struct FeatureSet {
    int width = 0; // size of the 500-dpi image the minutiae lie in
    int height = 0;
    std::vector<Minutia> minutiae;
    FlowGrid flow;
    PeriodGrid period; // over the area of flow
};

struct Quality {
    bool poor = true;
    std::string reason; // short English reason when poor, e.g. "blank image"; empty otherwise
    int value = 0;      // 0..100, higher is better
    int foregroundPercent = 0;
};

struct Extraction {
    FeatureSet features;
    Quality quality;
};

} // namespace gp::engine
