// Exact scores of seeded synthetic pairs, so that a change meant to leave scores alone is checked, not claimed.
// A change that moves scores on purpose updates the tables: a failure prints the replacement lines. This file is
// built twice, against the engine with its fast paths and against its plain build (test_engine_plain), and both
// must give exactly these numbers, on every platform (the engine's arithmetic is its own: Maths.h).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "fingerprint/engine/Enrolment.h"
#include "fingerprint/engine/Matcher.h"
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Random.h"
#include "fingerprint/engine/Template.h"

namespace gp::engine {
namespace {

// FNV-1a over 64-bit words.
class Digest
{
public:
    // Takes the word byte by byte, lowest first, using shifts, so the result does not depend on
    // the machine's byte order. The order of the calls matters: the same words added in another
    // order give another digest.
    void add(std::uint64_t word)
    {
        for (int i = 0; i < 8; ++i) {
            m_value ^= (word >> (8 * i)) & 0xFF;
            m_value *= 0x100000001B3ull;
        }
    }
    // Hashes the exact bit pattern, so a difference in the last bit of a score changes the digest.
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xCBF29CE484222325ull;
};

// Extracts each impression once. The returned reference stays good while later calls add entries,
// because std::map does not move its elements; pairScore holds two of them at a time.
const FeatureSet& features(int finger, int k)
{
    static std::map<std::pair<int, int>, FeatureSet> cache;
    auto it = cache.find({finger, k});
    if (it == cache.end())
        it = cache.emplace(std::make_pair(finger, k), test::features(test::impression(finger, k))).first;
    return it->second;
}

// Fingers 1-5, impressions 1-3: every one of them against every other, in both roles.
constexpr int kFingers = 5;
constexpr int kImpressions = 3;

// Enrols impressions 1 to 4, which leaves 5 and 6 as touches the record has not seen.
Template enrolled(int finger)
{
    std::vector<Extraction> samples;
    for (int k = 1; k <= 4; ++k)
        samples.push_back(extract(test::impression(finger, k)));
    return enrol(samples);
}

// Export followed by import, so the score is taken on what the byte form carries and not on the
// record in memory.
Template throughBytes(const Template& record)
{
    return importTemplate(exportTemplate(record));
}

// The record as a 762-dpi (300 px/cm) sensor would write it, no flow grid (other vendors write none).
Template at762Dpi(Template record)
{
    // Multiplies before dividing, in integers, and drops the fraction: 300 becomes 90000 / 197 =
    // 456.
    const auto scaled = [](int v) { return static_cast<std::uint16_t>(v * 300 / 197); };
    record.width = scaled(record.width);
    record.height = scaled(record.height);
    // Must change together with the coordinates; the resolution is what tells the matcher that the
    // larger numbers span the same distance.
    record.xResolution = record.yResolution = 300;
    for (TemplateView& v : record.views) {
        v.extended.clear();
        for (RecordMinutia& m : v.minutiae) {
            m.x = scaled(m.x);
            m.y = scaled(m.y);
        }
    }
    return record;
}

// Works on its own copy, so the caller's record keeps its flow data and can be used for the other
// variants.
Template withoutFlow(Template record)
{
    for (TemplateView& v : record.views)
        v.extended.clear();
    return record;
}

// The candidate goes first and the probe second, as in the table names: "3/2 vs 3/1" has
// impression 2 as the candidate.
double pairScore(int candidateFinger, int candidateImpression, int probeFinger, int probeImpression)
{
    return score(MatchTemplate(features(candidateFinger, candidateImpression)),
                 MatchTemplate(features(probeFinger, probeImpression)));
}

// A small part of an impression (its upper left, side x side + 40 px): scores in the band where the descriptor
// anchors are tried as well.
double croppedScore(int finger, int side)
{
    Image part = test::impression(finger, 2);
    // A side of 140 takes columns 40 to 179 and rows 60 to 239. The rectangle must lie inside the
    // impression, or OpenCV throws.
    part.pixels = part.pixels(cv::Rect(40, 60, side, side + 40)).clone();
    return score(MatchTemplate(features(finger, 1)), MatchTemplate(test::features(part)));
}

// The record is the candidate with all its views; the probe is a single impression.
double recordScore(const Template& record, int probeFinger, int probeImpression)
{
    return score(MatchTemplate(record), MatchTemplate(features(probeFinger, probeImpression)));
}

struct Golden {
    const char* name;
    double score;
};

// Matched to goldenScores by position alone. The names are only labels, so a row added, removed or
// moved here needs the same change there.
const std::vector<Golden> kGolden = {
    {"genuine 1/1 vs 1/2", 69.029335317963771},
    {"genuine 2/1 vs 2/3", 53.065049940167242},
    {"genuine 3/2 vs 3/1", 41.955242556910832},
    {"genuine 4/1 vs 4/2", 26.920926166198786},
    {"impostor 1/1 vs 2/1", 1.2928674971348884},
    {"impostor 3/1 vs 4/2", 0.81620738245233404},
    {"impostor 5/2 vs 1/3", 0},
    {"impostor 3/1 vs 6/1", 10.781980276430028},
    {"impostor 4/1 vs 9/1", 5.6726056738388939},
    {"genuine 1/1 vs part of 1/2", 9.4028740914108049},
    {"genuine 4/1 vs part of 4/2", 8.5261866021444419},
    {"4 views of 9 vs 9/5", 94.474311003556153},
    {"4 views of 9 vs 10/1", 2.2969801624878983},
    {"4 views of 9 through bytes vs 9/6", 75.35121737993893},
    {"4 views of 9 through bytes vs 11/1", 3.7251212365673037},
    {"4 views of 9 without flow vs 9/5", 54.100785192475115},
    {"4 views of 9 at 762 dpi vs 9/5", 56.213482801536522},
    {"4 views of 9 at 762 dpi vs 10/1", 3.8265833445249342},
};

// The three variants all derive from one enrolment of finger 9, so their scores differ only
// through what was done to the record.
std::vector<double> goldenScores()
{
    const Template nine = enrolled(9);
    const Template nineStored = throughBytes(nine);
    const Template nineNoFlow = throughBytes(withoutFlow(nine));
    const Template nine762 = throughBytes(at762Dpi(nine));
    return {
        pairScore(1, 1, 1, 2),         pairScore(2, 1, 2, 3),         pairScore(3, 2, 3, 1),
        pairScore(4, 1, 4, 2),         pairScore(1, 1, 2, 1),         pairScore(3, 1, 4, 2),
        pairScore(5, 2, 1, 3),         pairScore(3, 1, 6, 1),         pairScore(4, 1, 9, 1),
        croppedScore(1, 140),          croppedScore(4, 160),          recordScore(nine, 9, 5),
        recordScore(nine, 10, 1),      recordScore(nineStored, 9, 6), recordScore(nineStored, 11, 1),
        recordScore(nineNoFlow, 9, 5), recordScore(nine762, 9, 5),    recordScore(nine762, 10, 1),
    };
}

std::string line(const char* name, double value)
{
    char text[64];
    // Seventeen significant digits are enough to read back exactly the same double, so a printed
    // row can be pasted into the table and compare equal.
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string("    {\"") + name + "\", " + text + "},\n";
}

TEST(GoldenScores, NamedPairsScoreExactlyAsRecorded)
{
    const std::vector<double> scores = goldenScores();
    // Stops here on a mismatch, since the loop indexes both lists with the same counter.
    ASSERT_EQ(scores.size(), kGolden.size());
    std::string table;
    bool same = true;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // Plain equality with no tolerance: one differing bit counts as a change.
        same = same && scores[i] == kGolden[i].score;
        // Collects unchanged rows too, so that a failure prints the whole table in order, ready to
        // replace the old one.
        table += line(kGolden[i].name, scores[i]);
        EXPECT_EQ(scores[i], kGolden[i].score) << kGolden[i].name;
    }
    if (!same)
        ADD_FAILURE() << "scores now:\n" << table;
}

TEST(GoldenScores, ExtractionAndAllPairsOfASmallSetAreUnchanged)
{
    // Two digests help to place a change: if only the pairs digest moves, extraction still gives
    // the same features and the comparison has changed.
    Digest extraction, pairs;
    for (int f = 1; f <= kFingers; ++f)
        for (int k = 1; k <= kImpressions; ++k) {
            const FeatureSet& s = features(f, k);
            // Width fills the upper 32 bits and height the lower. The unsigned cast keeps a
            // negative low half from spreading its sign over the upper one.
            extraction.add(static_cast<std::uint64_t>(s.width) << 32 | static_cast<std::uint32_t>(s.height));
            for (const Minutia& m : s.minutiae) {
                extraction.add(static_cast<std::uint64_t>(m.x) << 32 | static_cast<std::uint32_t>(m.y));
                // The angle's bits go in from bit 16 up, the type from bit 8 and the quality in
                // the lowest byte, so the fields stay apart as long as type and quality each fit a
                // byte.
                extraction.add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(m.angle)) << 16 |
                               static_cast<std::uint64_t>(m.type) << 8 | m.quality);
            }
            // Each cell is widened explicitly, because a bare 8-bit value would be ambiguous
            // between the two add overloads.
            for (const std::uint8_t cell : s.flow.cells)
                extraction.add(std::uint64_t{cell});
        }
    // Fifteen impressions as candidate against the fourteen others as probe make 210 scores. Both
    // orders of a pair are included; an impression against itself is not.
    for (int cf = 1; cf <= kFingers; ++cf)
        for (int ck = 1; ck <= kImpressions; ++ck)
            for (int pf = 1; pf <= kFingers; ++pf)
                for (int pk = 1; pk <= kImpressions; ++pk)
                    if (cf != pf || ck != pk)
                        pairs.add(pairScore(cf, ck, pf, pk));
    EXPECT_EQ(extraction.value(), 0x82ac7d43f93323deull)
        << "extraction digest now 0x" << std::hex << extraction.value() << "ull";
    EXPECT_EQ(pairs.value(), 0xda99b9d0dbf5b3d4ull)
        << "all-pairs score digest now 0x" << std::hex << pairs.value() << "ull";
}

// Minutiae sets drawn at random, from 3 to 255 minutiae (so every remainder of the four-wide paths comes up), with
// and without a flow grid, each against a moved, jittered, thinned and cluttered copy of itself and against another
// set.
FeatureSet randomSet(Random& random, int count, bool flow)
{
    FeatureSet f;
    f.width = 300;
    f.height = 400;
    // Values inside braces are evaluated left to right, so x, y and angle are drawn in a fixed
    // order. Passing them as ordinary function arguments would lose that guarantee and could
    // change the sets between compilers.
    for (int i = 0; i < count; ++i)
        f.minutiae.push_back({static_cast<int>(random.uniform(0, 300)), static_cast<int>(random.uniform(0, 400)),
                              static_cast<float>(random.uniform(0, 6.283)), MinutiaType::Ending, 0});
    if (flow) {
        f.flow.cols = 300 / FlowGrid::kCell + 1;
        f.flow.rows = 400 / FlowGrid::kCell + 1;
        const double turn = random.uniform(0, 1);
        // The remainder is taken before 1 is added, so cells run from 1 to kSteps and 0 does not
        // occur. With turn 0.5, row 10 and column 0 give 15 * 0.7, cut to 10 before the remainder.
        for (int r = 0; r < f.flow.rows; ++r)
            for (int c = 0; c < f.flow.cols; ++c)
                f.flow.cells.push_back(static_cast<std::uint8_t>(
                    1 + static_cast<int>(15 * (turn + 0.002 * (r * r + c * 3))) % FlowGrid::kSteps));
    }
    return f;
}

FeatureSet movedCopy(Random& random, const FeatureSet& f)
{
    // Size and flow grid are carried over as they are; only the minutiae are moved.
    FeatureSet g = f;
    g.minutiae.clear();
    const double angle = random.uniform(-0.4, 0.4), dx = random.uniform(-20, 20), dy = random.uniform(-20, 20);
    for (const Minutia& m : f.minutiae) {
        if (random.uniform() < 0.4)
            continue;
        // Turns the point about the image centre (150, 200), then shifts it and adds noise. With
        // no turn or noise, dx 10 and dy -5 take (100, 100) to (110, 95).
        const double x =
            150 + maths::cos(angle) * (m.x - 150) - maths::sin(angle) * (m.y - 200) + dx + 3 * random.normal();
        const double y =
            200 + maths::sin(angle) * (m.x - 150) + maths::cos(angle) * (m.y - 200) + dy + 3 * random.normal();
        // Tested before the cast to int, which would otherwise turn -0.5 into 0 and keep a point
        // that has left the image.
        if (x < 0 || y < 0 || x >= 300 || y >= 400)
            continue;
        Minutia n = m;
        n.x = static_cast<int>(x);
        n.y = static_cast<int>(y);
        // The added full turn keeps the dividend positive, since fmod keeps its sign: 0.1 turned
        // by 0.4 gives 5.983 and not -0.3.
        n.angle = static_cast<float>(
            std::fmod(m.angle - angle + 6.283185307179586 + 0.05 * random.normal(), 6.283185307179586));
        g.minutiae.push_back(n);
    }
    // The clutter is a third of the original count, not of what survived: 3 minutiae bring 1
    // extra, 255 bring 85.
    const FeatureSet extra = randomSet(random, static_cast<int>(f.minutiae.size() / 3), false);
    g.minutiae.insert(g.minutiae.end(), extra.minutiae.begin(), extra.minutiae.end());
    return g;
}

TEST(GoldenScores, RandomMinutiaeSetsOfEverySizeScoreAsRecorded)
{
    // One generator feeds the whole test, so an extra, missing or reordered draw anywhere changes
    // all the sets after it and with them the digest.
    Random random(20241230);
    Digest scores;
    // Counts 3, 7, 11 up to 255 make 64 sizes, each with and without flow; two scores apiece put
    // 256 into the digest.
    for (int count = 3; count <= 255; count += 4)
        for (const bool flow : {false, true}) {
            const FeatureSet a = randomSet(random, count, flow);
            // Sized the opposite way, so small sets meet large ones: 3 against 255, and at the end
            // 255 against 3.
            const FeatureSet other = randomSet(random, std::max(3, 258 - count), flow);
            const MatchTemplate candidate(a);
            // Kept as separate statements so that the moved copy is drawn and both scores are
            // added in a fixed order.
            scores.add(score(candidate, MatchTemplate(movedCopy(random, a))));
            scores.add(score(candidate, MatchTemplate(other)));
        }
    EXPECT_EQ(scores.value(), 0x7c4e98d919a3cab7ull)
        << "random-set score digest now 0x" << std::hex << scores.value() << "ull";
}

} // namespace
} // namespace gp::engine
