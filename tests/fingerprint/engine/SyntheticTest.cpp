#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "Fixtures.h"
#include "fingerprint/synthetic/SyntheticFinger.h"

namespace gp::engine {
namespace {

TEST(Synthetic, SameSeedGivesTheSamePixels)
{
    const SyntheticFinger a(99, 3), b(99, 3);
    const Image x = a.impression(2), y = b.impression(2);
    EXPECT_EQ(x.width(), kSyntheticWidth);
    EXPECT_EQ(x.height(), kSyntheticHeight);
    EXPECT_EQ(cv::norm(x.pixels, y.pixels, cv::NORM_INF), 0.0);
    EXPECT_EQ(a.pattern(), b.pattern());

    EXPECT_GT(cv::norm(x.pixels, a.impression(3).pixels, cv::NORM_L1), 0.0);
    EXPECT_GT(cv::norm(x.pixels, SyntheticFinger(100, 3).impression(2).pixels, cv::NORM_L1), 0.0);
    EXPECT_GT(cv::norm(x.pixels, SyntheticFinger(99, 4).impression(2).pixels, cv::NORM_L1), 0.0);
}

TEST(Synthetic, ImpressionsLookLikeFingerprints)
{
    const Image& image = test::impression(1, 1);
    cv::Scalar mean, stddev;
    cv::meanStdDev(image.pixels, mean, stddev);
    EXPECT_GT(stddev[0], 30.0);
    const Extraction e = extract(image);
    EXPECT_FALSE(e.quality.poor) << e.quality.reason;
    EXPECT_GT(e.quality.foregroundPercent, 20);
}

// Real 500-dpi prints carry about 0.08-0.15 minutiae per flow cell. Ridges grown from noise everywhere came out
// near 0.2: a maze of short ridges, whose prints pair by chance far more often than real ones.
TEST(Synthetic, MinutiaDensityIsLikeARealFinger)
{
    int minutiae = 0, cells = 0;
    for (int finger = 1; finger <= 6; ++finger) {
        const FeatureSet f = test::features(test::impression(finger, 1));
        EXPECT_GE(f.minutiae.size(), 12u) << "finger " << finger;
        minutiae += static_cast<int>(f.minutiae.size());
        for (const std::uint8_t cell : f.flow.cells)
            cells += cell != 0;
    }
    ASSERT_GT(cells, 0);
    const double density = static_cast<double>(minutiae) / cells;
    EXPECT_GT(density, 0.07);
    EXPECT_LT(density, 0.17);
}

} // namespace
} // namespace gp::engine
