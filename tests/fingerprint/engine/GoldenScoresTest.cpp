// Exact scores of seeded synthetic pairs, so that a change meant to leave scores alone is checked, not claimed.
// A change that moves scores on purpose updates the tables: a failure prints the replacement lines. This file is
// built twice, against the engine with its fast paths and against its plain build (test_engine_plain), and both
// must give exactly these numbers.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "fingerprint/engine/Enrolment.h"
#include "fingerprint/engine/Matcher.h"
#include "fingerprint/engine/Template.h"

namespace gp::engine {
namespace {

// FNV-1a over 64-bit words.
class Digest
{
public:
    void add(std::uint64_t word)
    {
        for (int i = 0; i < 8; ++i) {
            m_value ^= (word >> (8 * i)) & 0xFF;
            m_value *= 0x100000001B3ull;
        }
    }
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xCBF29CE484222325ull;
};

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

Template enrolled(int finger)
{
    std::vector<Extraction> samples;
    for (int k = 1; k <= 4; ++k)
        samples.push_back(extract(test::impression(finger, k)));
    return enrol(samples);
}

Template throughBytes(const Template& record)
{
    return importTemplate(exportTemplate(record));
}

// The record as a 762-dpi (300 px/cm) sensor would write it, no flow grid (other vendors write none).
Template at762Dpi(Template record)
{
    const auto scaled = [](int v) { return static_cast<std::uint16_t>(v * 300 / 197); };
    record.width = scaled(record.width);
    record.height = scaled(record.height);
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

Template withoutFlow(Template record)
{
    for (TemplateView& v : record.views)
        v.extended.clear();
    return record;
}

double pairScore(int candidateFinger, int candidateImpression, int probeFinger, int probeImpression)
{
    return score(MatchTemplate(features(candidateFinger, candidateImpression)),
                 MatchTemplate(features(probeFinger, probeImpression)));
}

double recordScore(const Template& record, int probeFinger, int probeImpression)
{
    return score(MatchTemplate(record), MatchTemplate(features(probeFinger, probeImpression)));
}

struct Golden {
    const char* name;
    double score;
};

const std::vector<Golden> kGolden = {
    {"genuine 1/1 vs 1/2", 56.611469490007487},
    {"genuine 2/1 vs 2/3", 47.204456137283088},
    {"genuine 3/2 vs 3/1", 30.116805894589817},
    {"genuine 4/1 vs 4/2", 25.185195211432465},
    {"impostor 1/1 vs 2/1", 0.38697691707500476},
    {"impostor 3/1 vs 4/2", 0.71651739731014419},
    {"impostor 5/2 vs 1/3", 1.4229942444981025},
    {"4 views of 9 vs 9/5", 73.539064658014539},
    {"4 views of 9 vs 10/1", 1.7460544573208736},
    {"4 views of 9 through bytes vs 9/6", 58.406960179639142},
    {"4 views of 9 through bytes vs 11/1", 5.0175685073846727},
    {"4 views of 9 without flow vs 9/5", 80.465067908186043},
    {"4 views of 9 at 762 dpi vs 9/5", 71.658850550825903},
    {"4 views of 9 at 762 dpi vs 10/1", 7.7491598127877452},
};

std::vector<double> goldenScores()
{
    const Template nine = enrolled(9);
    const Template nineStored = throughBytes(nine);
    const Template nineNoFlow = throughBytes(withoutFlow(nine));
    const Template nine762 = throughBytes(at762Dpi(nine));
    return {
        pairScore(1, 1, 1, 2),         pairScore(2, 1, 2, 3),          pairScore(3, 2, 3, 1),
        pairScore(4, 1, 4, 2),         pairScore(1, 1, 2, 1),          pairScore(3, 1, 4, 2),
        pairScore(5, 2, 1, 3),         recordScore(nine, 9, 5),        recordScore(nine, 10, 1),
        recordScore(nineStored, 9, 6), recordScore(nineStored, 11, 1), recordScore(nineNoFlow, 9, 5),
        recordScore(nine762, 9, 5),    recordScore(nine762, 10, 1),
    };
}

std::string line(const char* name, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string("    {\"") + name + "\", " + text + "},\n";
}

TEST(GoldenScores, NamedPairsScoreExactlyAsRecorded)
{
    const std::vector<double> scores = goldenScores();
    ASSERT_EQ(scores.size(), kGolden.size());
    std::string table;
    bool same = true;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        same = same && scores[i] == kGolden[i].score;
        table += line(kGolden[i].name, scores[i]);
        EXPECT_EQ(scores[i], kGolden[i].score) << kGolden[i].name;
    }
    if (!same)
        ADD_FAILURE() << "scores now:\n" << table;
}

TEST(GoldenScores, ExtractionAndAllPairsOfASmallSetAreUnchanged)
{
    Digest extraction, pairs;
    for (int f = 1; f <= kFingers; ++f)
        for (int k = 1; k <= kImpressions; ++k) {
            const FeatureSet& s = features(f, k);
            extraction.add(static_cast<std::uint64_t>(s.width) << 32 | static_cast<std::uint32_t>(s.height));
            for (const Minutia& m : s.minutiae) {
                extraction.add(static_cast<std::uint64_t>(m.x) << 32 | static_cast<std::uint32_t>(m.y));
                extraction.add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(m.angle)) << 16 |
                               static_cast<std::uint64_t>(m.type) << 8 | m.quality);
            }
            for (const std::uint8_t cell : s.flow.cells)
                extraction.add(std::uint64_t{cell});
        }
    for (int cf = 1; cf <= kFingers; ++cf)
        for (int ck = 1; ck <= kImpressions; ++ck)
            for (int pf = 1; pf <= kFingers; ++pf)
                for (int pk = 1; pk <= kImpressions; ++pk)
                    if (cf != pf || ck != pk)
                        pairs.add(pairScore(cf, ck, pf, pk));
    EXPECT_EQ(extraction.value(), 0x1461a9e7060c181ull)
        << "extraction digest now 0x" << std::hex << extraction.value() << "ull";
    EXPECT_EQ(pairs.value(), 0xce64c1e937e5a65bull)
        << "all-pairs score digest now 0x" << std::hex << pairs.value() << "ull";
}

} // namespace
} // namespace gp::engine
