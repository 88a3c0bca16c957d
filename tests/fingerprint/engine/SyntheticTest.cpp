#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "Fixtures.h"
#include "fingerprint/engine/Synthetic.h"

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

} // namespace
} // namespace gp::engine
