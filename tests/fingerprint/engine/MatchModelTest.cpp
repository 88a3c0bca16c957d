#include <gtest/gtest.h>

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

} // namespace
} // namespace gp::engine
