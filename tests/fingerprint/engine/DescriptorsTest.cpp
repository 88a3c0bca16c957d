#include <algorithm>
#include <numbers>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "fingerprint/engine/Compare.h"
#include "fingerprint/engine/Descriptors.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Matcher.h"
#include "fingerprint/engine/ProbeModel.h"
#include "fingerprint/engine/Roots.h"

namespace gp::engine {
namespace {

// The same minutiae turned half round inside the image: every descriptor is taken in its minutia's own frame, so
// the pairs that agree best must be each minutia with itself.
TEST(Descriptors, BestAgreeingPairsOfAPrintAndItsTurnedCopyAreTheSameMinutiae)
{
    FeatureSet original = extract(test::impression(1, 1)).features;
    original.flow = {};
    ASSERT_GE(original.minutiae.size(), 20u);
    FeatureSet turned = original;
    for (Minutia& m : turned.minutiae) {
        m.x = original.width - 1 - m.x;
        m.y = original.height - 1 - m.y;
        m.angle = std::fmod(m.angle + std::numbers::pi_v<float>, 2 * std::numbers::pi_v<float>);
    }
    MatcherParameters p;
    p.descriptorRoots = 8;
    const MatchModel probe = probeModel(original, p);
    const MatchModel candidate = MatchModel::build(turned, p);
    EXPECT_TRUE(candidate.descriptors.empty()); // built only when a comparison needs them
    ASSERT_EQ(probe.descriptors.size(), probe.minutiae.size());

    std::vector<Root> roots;
    addDescriptorRoots(candidate, probe, p, roots);
    ASSERT_EQ(roots.size(), 8u);
    for (const Root& r : roots)
        EXPECT_EQ(r.probe, r.candidate);

    // Pairs already voted are not offered twice.
    std::vector<Root> voted{roots.front()};
    addDescriptorRoots(candidate, probe, p, voted);
    EXPECT_EQ(std::count_if(voted.begin(), voted.end(),
                            [&](const Root& r) {
                                return r.probe == roots.front().probe && r.candidate == roots.front().candidate;
                            }),
              1);
}

TEST(Descriptors, BuiltForProbesOnlyAndNotAtAllWhenOff)
{
    const FeatureSet a = extract(test::impression(2, 1)).features, b = extract(test::impression(2, 2)).features;
    MatcherParameters off;
    off.descriptorRoots = 0;
    EXPECT_TRUE(probeModel(b, off).descriptors.empty());
    MatcherParameters every;
    every.descriptorFrom = 0; // every comparison takes the descriptor anchors too
    every.descriptorBelow = 1e9;
    const MatchModel probe = probeModel(b, every), candidate = MatchModel::build(a, every);
    EXPECT_EQ(probe.descriptors.size(), probe.minutiae.size());
    EXPECT_TRUE(candidate.descriptors.empty());
    EXPECT_GE(compare(candidate, probe, every).score, defaultThreshold());
}

} // namespace
} // namespace gp::engine
