#include <gtest/gtest.h>

#include "fingerprint/engine/EdgeDirection.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/ProbeModel.h"
#include "fingerprint/engine/Random.h"

namespace gp::engine {
namespace {

// Features no extractor or record gives: up to 300 minutiae over the given area (some outside it), a flow grid as
// large as the area.
FeatureSet crafted(int side, std::size_t count, bool flow)
{
    FeatureSet f;
    f.width = f.height = side;
    Random random(7, static_cast<std::uint64_t>(side), count);
    for (std::size_t i = 0; i < count; ++i) {
        Minutia m;
        m.x = static_cast<int>(random.uniform(-0.1, 1.1) * side);
        m.y = static_cast<int>(random.uniform(-0.1, 1.1) * side);
        m.angle = static_cast<float>(random.uniform(0, 6.28));
        f.minutiae.push_back(m);
    }
    if (flow && side / FlowGrid::kCell <= 4096) {
        f.flow.cols = f.flow.rows = side / FlowGrid::kCell + 1;
        f.flow.cells.assign(static_cast<std::size_t>(f.flow.cols) * static_cast<std::size_t>(f.flow.rows), 7);
        f.period.cols = f.period.rows = (f.flow.cols + 1) / 2;
        f.period.cells.assign(static_cast<std::size_t>(f.period.cols) * static_cast<std::size_t>(f.period.rows), 90);
    }
    return f;
}

// Whatever the features say, a view's tables stay within a fixed size.
TEST(MatchModel, TablesAreBoundedWhateverTheFeatures)
{
    const MatcherParameters p;
    for (const int side : {300, 2000, MatchModel::kMaxSide, MatchModel::kMaxSide + 1, 16383, 201564, 1 << 30})
        for (const std::size_t count : {std::size_t{40}, std::size_t{300}})
            for (const bool flow : {false, true}) {
                const FeatureSet f = crafted(side, count, flow);
                const MatchModel c = MatchModel::build(f, p), q = probeModel(f, p);
                EXPECT_LE(c.memoryBytes(), MatchModel::kMaxBytes) << side << " " << count << " " << flow;
                EXPECT_LE(q.memoryBytes(), MatchModel::kMaxProbeBytes) << side << " " << count << " " << flow;
            }
}

// The table of edge directions holds the formula's answer for every whole-pixel difference it covers, and
// differences it does not cover (beyond its reach, between pixels, a signed zero) are computed.
TEST(MatchModel, EdgeDirectionsAreTheFormulasEverywhere)
{
    int differing = 0;
    for (int dy = -kDirectionReach - 3; dy <= kDirectionReach + 3; ++dy)
        for (int dx = -kDirectionReach - 3; dx <= kDirectionReach + 3; ++dx) {
            const auto x = static_cast<float>(dx), y = static_cast<float>(dy);
            differing += edgeDirection(x, y) != edgeDirectionComputed(x, y);
            differing += edgeDirection(x + 0.5f, y) != edgeDirectionComputed(x + 0.5f, y);
        }
    EXPECT_EQ(differing, 0);
    for (const float y : {-5.0f, -0.0f, 0.0f, 5.0f})
        for (const float x : {-5.0f, -0.0f, 0.0f, 5.0f})
            EXPECT_EQ(edgeDirection(x, y), edgeDirectionComputed(x, y)) << x << " " << y;
    EXPECT_EQ(edgeDirection(1, 0), 0);
    EXPECT_EQ(edgeDirection(0, 1), 64); // y down: a quarter turn clockwise on screen
    EXPECT_EQ(edgeDirection(-1, 0), 128);
}

} // namespace
} // namespace gp::engine
