/*
 * Checks fingerprint matching from images to decisions: impressions become features, features or
 * enrolled samples become templates, and score, verify and search compare these against
 * thresholds. Genuine pairs must reach the threshold and strangers stay below it, also after
 * rotation, shifting, cropping and a round trip through stored bytes. The quicker paths of verify
 * and search are held to the decisions that full scoring gives. The last two tests read real
 * prints and records from a folder and are skipped when none is configured.
 */
#include <algorithm>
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

// A template with a single view, so scoring one against another counts as one comparison; the
// threshold arithmetic in the search test relies on this.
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
        // Starting at finger + 1 takes each pair of different fingers once, six in all.
        for (int other = finger + 1; other <= 4; ++other)
            EXPECT_LT(score(a, model(other, 1)), t) << finger << " vs " << other;
    }
    // An empty template is valid input and scores exactly zero.
    EXPECT_EQ(score(MatchTemplate(), model(1, 1)), 0.0);
}

// The ridge periods count where both views carry them: a probe whose periods are a quarter longer (as no print of
// the same finger's are) scores lower than with its own, and lower than without any.
TEST(Matcher, RidgePeriodsThatDisagreeLowerTheScore)
{
    const MatchTemplate enrolled = model(2, 1);
    const FeatureSet own = test::features(test::impression(2, 2));
    // Without periods in the probe, all three variants would be the same and the comparisons below
    // would say nothing about periods.
    ASSERT_FALSE(own.period.empty());
    FeatureSet stretched = own, none = own;
    // The product is computed as int and capped before it is narrowed: 90 becomes 112, while 205
    // would give 256 and wrap to 0 without the cap at 255.
    for (std::uint8_t& c : stretched.period.cells)
        c = static_cast<std::uint8_t>(std::min(255, c * 5 / 4));
    none.period = {};
    const double withStretched = score(enrolled, MatchTemplate(stretched));
    EXPECT_GT(withStretched, 0.0);
    EXPECT_LT(withStretched, score(enrolled, MatchTemplate(own)));
    EXPECT_LT(withStretched, score(enrolled, MatchTemplate(none)));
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
        // Rotates about the centre at scale 1. The output keeps the input's size, so corners
        // turned out of the frame are lost and uncovered areas are filled with grey 230.
        cv::Mat m = cv::getRotationMatrix2D(
            cv::Point2f(static_cast<float>(base.width()) / 2.0f, static_cast<float>(base.height()) / 2.0f), c.degrees,
            1.0);
        // The third column of the 2x3 matrix is the translation, so the shift is applied after the
        // rotation, in output pixels.
        m.at<double>(0, 2) += c.shift.x;
        m.at<double>(1, 2) += c.shift.y;
        Image moved;
        cv::warpAffine(base.pixels, moved.pixels, m, base.pixels.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 230);
        // A cropped cv::Mat is only a window into the larger buffer; clone() gives the crop pixels
        // of its own, without the surrounding rows and columns.
        moved.pixels = moved.pixels(c.crop).clone();
        const Extraction e = extract(moved);
        // Stops here if the altered image is rejected for quality, so that this is not mistaken
        // for a low match score.
        ASSERT_FALSE(e.quality.poor) << c.name << ": " << e.quality.reason;
        EXPECT_GE(score(enrolled, MatchTemplate(e.features)), defaultThreshold()) << c.name;
    }
}

TEST(Matcher, EnrolledTemplateMatchesThroughItsStoredBytes)
{
    std::vector<Extraction> samples;
    for (int k = 1; k <= 4; ++k)
        samples.push_back(extract(test::impression(6, k)));
    // Impressions 1 to 4 are enrolled and 5 is kept for the probe, so the match cannot come from
    // an identical image.
    const auto bytes = exportTemplate(enrol(samples));
    const Template stored = importTemplate(bytes);
    EXPECT_EQ(stored.views.size(), 4u);
    EXPECT_TRUE(verify(stored, test::features(test::impression(6, 5))));
    EXPECT_FALSE(verify(stored, test::features(test::impression(7, 1))));

    EXPECT_THROW(enrol(std::span<const Extraction>{}), EngineError);
    // Four samples were accepted above; a fifth makes enrol throw.
    samples.push_back(samples.front());
    EXPECT_THROW(enrol(samples), EngineError);
    Extraction poor;
    poor.quality.poor = true;
    EXPECT_THROW(enrol(std::span<const Extraction>(&poor, 1)), EngineError);
}

// One template with a view per listed impression. enrol throws for an empty list or a poor sample,
// which fails the calling test.
MatchTemplate enrolled(int finger, std::initializer_list<int> impressions)
{
    std::vector<Extraction> views;
    for (const int k : impressions)
        views.push_back(extract(test::impression(finger, k)));
    return MatchTemplate(enrol(views));
}

// The probe's print with everything below the top `rows` cut away: less common area, a lower genuine score.
MatchTemplate topPart(int finger, int k, int rows)
{
    // `rows` must not exceed the image's height, or the crop falls outside it. A part too poor to
    // use comes back as an empty template, which the caller has to test for.
    Image part;
    part.pixels = test::impression(finger, k).pixels(cv::Rect(0, 0, test::impression(finger, k).width(), rows)).clone();
    const Extraction e = extract(part);
    return e.quality.poor ? MatchTemplate() : MatchTemplate(e.features);
}

TEST(Matcher, SearchIdentifiesOnlyAClearBestAboveTheGallerysThreshold)
{
    const MatcherParameters p;
    const MatchTemplate probe = model(8, 3);
    const MatchTemplate genuine = model(8, 1);
    const std::vector<MatchTemplate> strangers = {model(9, 1), model(10, 1), model(11, 1)};
    // The cases below need this pair to win clearly: it must pass the threshold for four
    // comparisons and still have the full margin to spare.
    ASSERT_GE(score(genuine, probe), identificationThreshold(4) + p.identificationMargin);

    // A genuine probe cut down until its score clears a one-record gallery's threshold but not that of a gallery
    // tens to hundreds of records larger.
    MatchTemplate weak;
    double weakScore = 0;
    // Takes 8 rows off the bottom at a time and stops at the first cut whose score falls in the
    // window, or at 60 rows. The window's lower end keeps the score clear of the one-comparison
    // threshold; its upper end limits how large the gallery built below has to be.
    for (int rows = test::impression(8, 3).height(); rows > 60 && weak.empty(); rows -= 8) {
        const MatchTemplate cut = topPart(8, 3, rows);
        const double s = cut.empty() ? 0 : score(genuine, cut);
        if (s >= identificationThreshold(1) + p.identificationPerDecade * 0.5 &&
            s < identificationThreshold(1) + p.identificationPerDecade * 3) {
            weak = cut;
            weakScore = s;
        }
    }
    ASSERT_FALSE(weak.empty()) << "no cut of the probe scores just above the one-record threshold";
    // Finds the smallest padding for which padding + 1 comparisons, the genuine record plus that
    // many strangers, put the threshold above weakScore.
    std::size_t padding = 1;
    while (identificationThreshold(padding + 1) <= weakScore)
        ++padding;
    std::vector<MatchTemplate> large = {genuine};
    large.insert(large.end(), padding, strangers[0]);

    struct Case {
        const char* name;
        std::vector<MatchTemplate> gallery;
        MatchTemplate probe;
        std::optional<std::size_t> identified, best;
    };
    // The last two values of a case are gallery indices. In the runner-up case the same template
    // stands at 1 and 3, so the scores tie: the lower index is reported as best, but a lead of
    // zero identifies nobody.
    const std::vector<Case> cases = {
        {"clear winner among strangers and an empty record",
         {strangers[0], MatchTemplate(), genuine, strangers[1]},
         probe,
         2,
         2},
        {"clear winner enrolled from several views", {strangers[0], enrolled(8, {1, 2, 4}), strangers[2]}, probe, 1, 1},
        {"runner-up too close: the same finger under two records",
         {strangers[1], genuine, strangers[2], genuine},
         probe,
         std::nullopt,
         1},
        {"below the threshold: a stranger's touch", strangers, model(12, 2), std::nullopt, std::nullopt},
        {"small gallery: the weak touch is identified", {genuine}, weak, 0, 0},
        {"large gallery: the same touch is not", large, weak, std::nullopt, 0},
        {"empty gallery", {}, probe, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const SearchResult r = search(c.gallery, c.probe);
        EXPECT_EQ(r.identified, c.identified) << c.name;
        // No expected best means that it is left unchecked, as for a stranger's touch, where any
        // record may come first. The next check still requires a best for every gallery that is
        // not empty, identified or not.
        if (c.best) {
            EXPECT_EQ(r.best, c.best) << c.name;
        }
        EXPECT_EQ(r.best.has_value(), !c.gallery.empty()) << c.name;
        // Comparisons are counted by views, not records: the gallery with the finger enrolled from
        // three impressions has 1 + 3 + 1 = 5 against a one-view probe.
        std::size_t views = 0;
        for (const MatchTemplate& g : c.gallery)
            views += g.views().size();
        EXPECT_EQ(r.threshold, identificationThreshold(views * c.probe.views().size())) << c.name;
    }
    // The threshold rises with the comparisons and never asks less than one-to-one verification.
    EXPECT_LT(identificationThreshold(1), identificationThreshold(4000));
    // Zero comparisons, as with an empty gallery, count as one.
    EXPECT_EQ(identificationThreshold(0), identificationThreshold(1));
    for (const std::size_t n : std::initializer_list<std::size_t>{0, 1, 4, 20, 100, 4000, 40000})
        EXPECT_GE(identificationThreshold(n), defaultThreshold()) << n << " comparisons";
}

// search() skips the full score of records that cannot change its outcome; it must still decide exactly as
// scoring every record does, report the same best record and score, and the same runner-up wherever that could
// change the decision. The galleries hold several records of the probe's finger, so that the margin is tested.
TEST(Matcher, SearchDecidesAsScoringEveryRecordDoes)
{
    const MatcherParameters p;
    const std::vector<std::vector<MatchTemplate>> galleries = {
        {model(1, 1), model(3, 2), model(2, 4), model(4, 1), enrolled(2, {1, 2, 3}), model(1, 2)},
        {model(2, 1), model(2, 2), model(3, 1), model(1, 4)},
        {model(4, 3), MatchTemplate(), model(3, 3), model(1, 1), model(1, 1)},
        {model(5, 1), model(6, 1), model(7, 1), model(9, 2), enrolled(4, {1, 3}), model(1, 5)},
    };
    const std::vector<MatchTemplate> probes = {model(1, 3), model(2, 5),        model(4, 2),
                                               model(3, 4), topPart(2, 6, 140), model(12, 1)};
    for (std::size_t g = 0; g < galleries.size(); ++g)
        for (std::size_t q = 0; q < probes.size(); ++q) {
            const SearchResult fast = search(galleries[g], probes[q]);
            const SearchResult plain = searchExhaustive(galleries[g], probes[q]);
            const std::string where = "gallery " + std::to_string(g) + ", probe " + std::to_string(q);
            EXPECT_EQ(fast.identified, plain.identified) << where;
            EXPECT_EQ(fast.best, plain.best) << where;
            EXPECT_EQ(fast.bestScore, plain.bestScore) << where;
            EXPECT_EQ(fast.threshold, plain.threshold) << where;
            // A runner-up can only block an identification when it comes within the margin of a
            // best score that reaches the threshold. With a best of 60, a threshold of 40 and a
            // margin of 10, the limit is 50: above it the exact runner-up is required, otherwise
            // search() may report any value up to 50.
            const double mattering = std::max(plain.bestScore, plain.threshold) - p.identificationMargin;
            if (plain.runnerUpScore > mattering) {
                EXPECT_EQ(fast.runnerUpScore, plain.runnerUpScore) << where;
            } else {
                EXPECT_LE(fast.runnerUpScore, mattering) << where;
            }
        }
}

// verify may stop early once the outcome is certain; it must still decide exactly as the full score does, also at
// thresholds equal to a score or just beside one.
TEST(Matcher, VerifyDecidesAsTheFullScoreDoes)
{
    const std::vector<MatchTemplate> gallery = {
        model(1, 1), model(3, 2), model(2, 4), model(4, 1), enrolled(2, {1, 2, 3}), model(1, 2)};
    for (const MatchTemplate& probe : {model(1, 3), model(2, 5), model(4, 2)})
        for (const MatchTemplate& g : gallery) {
            const double s = score(g, probe);
            // A threshold equal to the score must accept, as must the next double below it; the
            // next one above must reject. A score of 0 has no lower neighbour here, since
            // nextafter towards 0.0 leaves it at 0.
            for (const double t : {defaultThreshold(), s, std::nextafter(s, 0.0), std::nextafter(s, 200.0)})
                EXPECT_EQ(verify(g, probe, t), s >= t) << "score " << s << ", threshold " << t;
        }
}

TEST(Matcher, RealFingerprintsFromTheTuningSet)
{
    const auto root = test::fingerprintFolder();
    if (!root)
        GTEST_SKIP() << "GATEPASS_FINGERPRINTS not set";
    const auto dir = *root / "fvc2000" / "DB1_B";
    auto load = [&](const char* name) { return test::features(loadImage((dir / name).string())); };
    // The two 102 files are impressions of one finger, and 104 is another finger.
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
    // Files are named finger_impression, such as 101_3.iso. importTemplate takes these ISO 19794-2
    // records through the same call as the engine's own exported bytes.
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
    // Requires 80 percent in whole numbers: with 84 genuine pairs at least 68 must be accepted,
    // since 680 reaches 672 and 670 does not. Strangers get no such allowance; a single match
    // fails the test.
    EXPECT_GE(accepted * 10, genuine * 8) << accepted << " of " << genuine;
}

} // namespace
} // namespace gp::engine
