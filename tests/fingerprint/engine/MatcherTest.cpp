#include <cmath>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Fixtures.h"
#include "fingerprint/engine/Enrolment.h"
#include "fingerprint/engine/Matcher.h"

namespace gp::engine {
namespace {

MatchTemplate model(int finger, int k)
{
    return MatchTemplate(test::features(test::impression(finger, k)));
}

TEST(Matcher, SameFingerScoresAboveAndOtherFingersBelowTheThreshold)
{
    const double t = defaultThreshold();
    for (int finger = 1; finger <= 4; ++finger) {
        const MatchTemplate a = model(finger, 1);
        EXPECT_GE(score(a, model(finger, 2)), t) << "finger " << finger;
        EXPECT_GE(score(a, model(finger, 3)), t) << "finger " << finger;
        for (int other = finger + 1; other <= 4; ++other)
            EXPECT_LT(score(a, model(other, 1)), t) << finger << " vs " << other;
    }
    EXPECT_EQ(score(MatchTemplate(), model(1, 1)), 0.0);
}

TEST(Matcher, ToleratesRotationTranslationAndCropping)
{
    const Image& base = test::impression(5, 2);
    const MatchTemplate enrolled = model(5, 1);
    struct Case {
        const char* name;
        double degrees;
        cv::Point2f shift;
        cv::Rect crop;
    };
    const cv::Rect full(0, 0, base.width(), base.height());
    const std::vector<Case> cases = {
        {"rotated 25 degrees", 25, {0, 0}, full},
        {"rotated -40 degrees", -40, {0, 0}, full},
        {"shifted", 0, {30, -25}, full},
        {"cropped to the upper two thirds", 0, {0, 0}, cv::Rect(0, 0, base.width(), base.height() * 2 / 3)},
        {"cropped at the left", 0, {0, 0}, cv::Rect(base.width() / 4, 0, base.width() * 3 / 4, base.height())},
    };
    for (const Case& c : cases) {
        cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(base.width() / 2.0f, base.height() / 2.0f), c.degrees, 1.0);
        m.at<double>(0, 2) += c.shift.x;
        m.at<double>(1, 2) += c.shift.y;
        Image moved;
        cv::warpAffine(base.pixels, moved.pixels, m, base.pixels.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 230);
        moved.pixels = moved.pixels(c.crop).clone();
        const Extraction e = extract(moved);
        ASSERT_FALSE(e.quality.poor) << c.name << ": " << e.quality.reason;
        EXPECT_GE(score(enrolled, MatchTemplate(e.features)), defaultThreshold()) << c.name;
    }
}

TEST(Matcher, EnrolledTemplateMatchesThroughItsStoredBytes)
{
    std::vector<Extraction> samples;
    for (int k = 1; k <= 4; ++k)
        samples.push_back(extract(test::impression(6, k)));
    const auto bytes = exportTemplate(enrol(samples));
    const Template stored = importTemplate(bytes);
    EXPECT_EQ(stored.views.size(), 4u);
    EXPECT_TRUE(verify(stored, test::features(test::impression(6, 5))));
    EXPECT_FALSE(verify(stored, test::features(test::impression(7, 1))));

    EXPECT_THROW(enrol(std::span<const Extraction>{}), EngineError);
    samples.push_back(samples.front());
    EXPECT_THROW(enrol(samples), EngineError);
    Extraction poor;
    poor.quality.poor = true;
    EXPECT_THROW(enrol(std::span<const Extraction>(&poor, 1)), EngineError);
}

TEST(Matcher, IdentifyReturnsTheFirstPassingTemplateInListOrder)
{
    const MatchTemplate probe = model(8, 3);
    const std::vector<MatchTemplate> gallery = {model(9, 1), MatchTemplate(), model(8, 1), model(8, 2), model(10, 1)};
    ASSERT_GE(score(gallery[3], probe), defaultThreshold());
    EXPECT_EQ(identify(gallery, probe), std::optional<std::size_t>(2));
    EXPECT_EQ(identify(std::span(gallery).subspan(3), probe), std::optional<std::size_t>(0));
    const std::vector<MatchTemplate> strangers = {model(9, 1), model(10, 1)};
    EXPECT_EQ(identify(strangers, probe), std::nullopt);
    EXPECT_EQ(identify({}, probe), std::nullopt);
}

// identify and verify may stop early once the outcome is certain; they must still decide exactly as the full
// score does, also at thresholds equal to a score or just beside one.
TEST(Matcher, SearchAndVerifyDecideAsTheFullScoreDoes)
{
    std::vector<Extraction> views;
    for (int k = 1; k <= 3; ++k)
        views.push_back(extract(test::impression(2, k)));
    const std::vector<MatchTemplate> gallery = {
        model(1, 1), model(3, 2), model(2, 4), model(4, 1), MatchTemplate(enrol(views)), model(1, 2)};
    for (const MatchTemplate& probe : {model(1, 3), model(2, 5), model(4, 2)}) {
        std::vector<double> scores, thresholds = {defaultThreshold()};
        for (const MatchTemplate& g : gallery) {
            scores.push_back(score(g, probe));
            for (const double towards : {0.0, 200.0})
                thresholds.push_back(std::nextafter(scores.back(), towards));
            thresholds.push_back(scores.back());
        }
        for (const double t : thresholds) {
            std::optional<std::size_t> first;
            for (std::size_t i = 0; i < gallery.size() && !first; ++i)
                if (scores[i] >= t)
                    first = i;
            EXPECT_EQ(identify(gallery, probe, t), first) << "threshold " << t;
            for (std::size_t i = 0; i < gallery.size(); ++i)
                EXPECT_EQ(verify(gallery[i], probe, t), scores[i] >= t) << "template " << i << ", threshold " << t;
        }
    }
}

TEST(Matcher, RealFingerprintsFromTheTuningSet)
{
    const auto root = test::fingerprintFolder();
    if (!root)
        GTEST_SKIP() << "GATEPASS_FINGERPRINTS not set";
    const auto dir = *root / "fvc2000" / "DB1_B";
    auto load = [&](const char* name) { return test::features(loadImage((dir / name).string())); };
    const Template enrolled = templateFromFeatures(load("102_1.tif"));
    EXPECT_TRUE(verify(enrolled, load("102_2.tif")));
    EXPECT_FALSE(verify(enrolled, load("104_1.tif")));
}

TEST(Matcher, ThirdPartyRecordsMatchTheirOwnFingerOnly)
{
    const auto root = test::fingerprintFolder();
    if (!root)
        GTEST_SKIP() << "GATEPASS_FINGERPRINTS not set";
    const auto dir = *root / "iso19794-2" / "valid";
    auto read = [&](int finger, int k) {
        std::ifstream in(dir / (std::to_string(finger) + "_" + std::to_string(k) + ".iso"), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return importTemplate(bytes);
    };
    int genuine = 0, accepted = 0;
    for (int f = 101; f <= 103; ++f)
        for (int i = 1; i <= 8; ++i) {
            const MatchTemplate a(read(f, i));
            for (int g = f; g <= 103; ++g)
                for (int j = (g == f ? i + 1 : 1); j <= 8; ++j) {
                    const bool match = verify(a, MatchTemplate(read(g, j)));
                    if (g == f) {
                        ++genuine;
                        accepted += match;
                    } else {
                        EXPECT_FALSE(match) << f << "_" << i << " vs " << g << "_" << j;
                    }
                }
        }
    EXPECT_GE(accepted * 10, genuine * 8) << accepted << " of " << genuine;
}

} // namespace
} // namespace gp::engine
