// Enrolment keeps one finger per record: a set of samples with another finger among them is refused, naming the
// first sample not linked to the first one, however the fingers are ordered.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "fingerprint/engine/Enrolment.h"
#include "fingerprint/engine/Matcher.h"

namespace gp::engine {
namespace {

struct Print {
    int finger, impression;
};

std::vector<Extraction> extractions(std::initializer_list<Print> prints)
{
    std::vector<Extraction> samples;
    for (const Print& p : prints)
        samples.push_back(extract(test::impression(p.finger, p.impression)));
    return samples;
}

TEST(Enrolment, SamplesOfMoreThanOneFingerMakeNoRecord)
{
    struct Case {
        const char* name;
        std::initializer_list<Print> prints;
        std::optional<std::size_t> refused; // index of the sample named
    };
    const Case cases[] = {
        {"one finger", {{6, 1}, {6, 2}, {6, 3}, {6, 4}}, std::nullopt},
        {"four fingers", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, 1},
        {"another finger last", {{6, 1}, {6, 2}, {6, 3}, {7, 1}}, 3},
        {"two fingers of two samples each", {{7, 1}, {7, 2}, {6, 1}, {6, 2}}, 2},
        {"another finger first", {{7, 1}, {6, 1}, {6, 2}, {6, 3}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Extraction> samples = extractions(c.prints);
        if (!c.refused) {
            EXPECT_EQ(enrol(samples).views.size(), samples.size());
            continue;
        }
        try {
            enrol(samples);
            ADD_FAILURE() << "enrolled";
        } catch (const DifferentFingersError& e) {
            EXPECT_EQ(e.sample(), *c.refused) << e.what();
        }
    }
}

TEST(Enrolment, ASampleCountsAsTheSameFingerWhenItMatchesOneEarlierSample)
{
    const std::vector<Extraction> six = extractions({{6, 1}, {6, 2}, {6, 3}});
    const FeatureSet seven = extract(test::impression(7, 1)).features;
    std::vector<FeatureSet> earlier;
    EXPECT_TRUE(matchesEarlierSamples(earlier, seven)) << "the first sample is taken as it comes";
    earlier.push_back(six[0].features);
    EXPECT_TRUE(matchesEarlierSamples(earlier, six[1].features));
    EXPECT_FALSE(matchesEarlierSamples(earlier, seven));
    // Another finger's sample first in the list does not stop a sample of this one from matching.
    earlier.insert(earlier.begin(), seven);
    EXPECT_TRUE(matchesEarlierSamples(earlier, six[2].features));
}

} // namespace
} // namespace gp::engine
