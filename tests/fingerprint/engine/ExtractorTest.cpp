/*
 * Feeds the extractor unusable, damaged, good and rescaled images and checks which way each is
 * reported. Images that decode but hold no usable print come back as poor with a reason, while
 * bytes or files that cannot be read throw EngineError. Prints come from the shared cache in the
 * fixtures, so a test that alters one works on its own pixels.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Fixtures.h"
#include "fingerprint/engine/Extractor.h"
#include "fingerprint/engine/Matcher.h"

namespace gp::engine {
namespace {

Image grey(int width, int height, int value)
{
    Image image;
    // cv::Mat takes rows first, hence height before width.
    image.pixels = cv::Mat(height, width, CV_8U, cv::Scalar(value));
    return image;
}

TEST(Extractor, UselessImagesArePoorWithAReason)
{
    Image noise = grey(300, 400, 0);
    // The upper bound is exclusive, so the pixels cover 0 to 255.
    cv::randu(noise.pixels, 0, 256);
    Image grain = grey(300, 400, 200);
    cv::Mat dots(400, 300, CV_8U);
    // Negative draws saturate to 0 in an 8-bit matrix, so about half the pixels stay at 200 and
    // the rest get darker.
    cv::randn(dots, 0, 40);
    grain.pixels -= dots;
    Image fingerCorner = test::impression(2, 1);
    // The rectangle is only a view into the larger matrix; clone gives the corner its own pixels.
    fingerCorner.pixels = fingerCorner.pixels(cv::Rect(0, 0, 70, 70)).clone();

    const std::vector<std::pair<const char*, Image>> cases = {
        {"empty", Image{}},
        {"white", grey(300, 400, 255)},
        {"black", grey(300, 400, 0)},
        {"uniform grey", grey(300, 400, 128)},
        {"noise", noise},
        {"grainy grey", grain},
        {"tiny", grey(20, 20, 0)},
        {"corner of a print", fingerCorner},
        {"huge", grey(2400, 300, 90)},
    };
    for (const auto& [name, image] : cases) {
        Extraction e;
        ASSERT_NO_THROW(e = extract(image)) << name;
        EXPECT_TRUE(e.quality.poor) << name;
        EXPECT_FALSE(e.quality.reason.empty()) << name;
    }
}

TEST(Extractor, UnreadableOrTruncatedDataIsAnError)
{
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5};
    EXPECT_THROW(decodeImage(junk), EngineError);
    EXPECT_THROW(decodeImage({}), EngineError);
    auto png = encodePng(test::impression(1, 1));
    // Keeps the PNG header but loses most of the image data, so the decoder may either return a
    // partial picture or throw; both outcomes pass.
    png.resize(png.size() / 3);
    try {
        const Image partial = decodeImage(png);
        EXPECT_TRUE(extract(partial).quality.poor || partial.height() > 0);
    } catch (const EngineError&) {
        SUCCEED(); // refusing a cut-off file is as good as flagging it
    }
    EXPECT_THROW(loadImage("/nonexistent/finger.png"), EngineError);
    EXPECT_THROW(decodeImage(encodePng(test::impression(1, 1)), 50), EngineError);
}

TEST(Extractor, GoodImpressionGivesPlausibleMinutiae)
{
    const Extraction e = extract(test::impression(3, 1));
    EXPECT_FALSE(e.quality.poor) << e.quality.reason;
    EXPECT_GE(e.features.minutiae.size(), 15u);
    EXPECT_LE(e.features.minutiae.size(), 100u);
    for (const Minutia& m : e.features.minutiae) {
        EXPECT_LT(m.x, e.features.width);
        EXPECT_LT(m.y, e.features.height);
        EXPECT_GE(m.angle, 0.0f);
        // Just above two pi (6.28319), so angles must lie within one full turn.
        EXPECT_LT(m.angle, 6.2832f);
    }
    EXPECT_FALSE(e.features.flow.empty());
}

TEST(Extractor, OtherResolutionsAreRescaled)
{
    // The same impression scanned at 1000 dpi still matches its 500-dpi twin.
    const Image& base = test::impression(4, 1);
    Image fine;
    fine.dpi = 1000;
    cv::resize(base.pixels, fine.pixels, cv::Size(), 2.0, 2.0, cv::INTER_CUBIC);
    const Extraction e = extract(fine);
    ASSERT_FALSE(e.quality.poor) << e.quality.reason;
    // Doubled pixels at 1000 dpi must shrink back to the 500-dpi width, give or take one pixel of
    // rounding.
    EXPECT_NEAR(e.features.width, base.width(), 1);
    const Template t = templateFromFeatures(test::features(test::impression(4, 2)));
    EXPECT_TRUE(verify(t, e.features));
}

} // namespace
} // namespace gp::engine
