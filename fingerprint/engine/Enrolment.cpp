/*
 * Builds one record from several samples and refuses sets that do not belong together. Enrolling
 * checks the sample count, then poor scans, then that matching pairs connect each sample to the
 * first, and assembles nothing until all three pass. The check for a single new sample compares
 * pairs the same way, earlier one in stored form and later one as probe, so both judge a pair
 * alike.
 */
#include "fingerprint/engine/Enrolment.h"

#include "fingerprint/engine/Matcher.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace gp::engine {

namespace {

// An earlier sample as the record stores it: its minutiae go through the record's rounding.
MatchTemplate storedForm(const FeatureSet& features)
{
    return MatchTemplate(templateFromFeatures(features));
}

bool sameFinger(const MatchTemplate& earlier, const MatchTemplate& later)
{
    return verify(earlier, later);
}

// The first sample not linked to sample 0 through matching pairs (earlier one stored, later one as the probe).
std::optional<std::size_t> firstUnlinked(std::span<const Extraction> samples)
{
    const std::size_t n = samples.size();
    std::vector<MatchTemplate> stored, probes;
    for (const Extraction& s : samples) {
        stored.push_back(storedForm(s.features));
        probes.emplace_back(s.features);
    }
    std::vector<bool> linked(n, false);
    // Needs at least one sample, which enrol() ensures by rejecting an empty set first.
    linked[0] = true;
    // Passes repeat until one adds nothing, since a link found late can open a pair already
    // skipped. If the matches are 0-3, 2-3 and 1-2, the first pass links 3 and 2, and the second
    // links 1.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (linked[i] != linked[j] && sameFinger(stored[i], probes[j])) {
                    linked[i] = linked[j] = true;
                    grew = true;
                }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!linked[i])
            return i;
    return std::nullopt;
}

} // namespace

bool matchesEarlierSamples(std::span<const FeatureSet> earlier, const FeatureSet& sample)
{
    if (earlier.empty())
        return true;
    const MatchTemplate probe(sample);
    for (const FeatureSet& e : earlier)
        if (sameFinger(storedForm(e), probe))
            return true;
    return false;
}

bool helpsEnrolment(const FeatureSet& sample, const QualityParameters& p)
{
    // A minutia exactly at the quality limit counts.
    const auto deep = std::count_if(sample.minutiae.begin(), sample.minutiae.end(),
                                    [&](const Minutia& m) { return m.quality >= p.enrolmentMinutiaQuality; });
    return deep >= p.minEnrolmentMinutiae;
}

Template enrol(std::span<const Extraction> samples)
{
    if (samples.empty() || samples.size() > kMaxEnrolmentSamples)
        throw EngineError("enrolment takes 1 to " + std::to_string(kMaxEnrolmentSamples) + " samples");
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i].quality.poor)
            throw EngineError("sample " + std::to_string(i + 1) + " is a poor scan: " + samples[i].quality.reason);
    if (const std::optional<std::size_t> stray = firstUnlinked(samples))
        throw DifferentFingersError(*stray, "sample " + std::to_string(*stray + 1) +
                                                " matches none of the other samples: they are not of one finger");
    Template record;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Extraction& sample = samples[i];
        Template single = templateFromFeatures(sample.features, static_cast<std::uint8_t>(sample.quality.value));
        // The first sample's template becomes the record itself; later ones give it their first
        // view and may enlarge its size.
        if (record.views.empty()) {
            record = std::move(single);
        } else {
            // One coordinate space for all views: the largest sample's.
            record.width = std::max(record.width, single.width);
            record.height = std::max(record.height, single.height);
            record.views.push_back(std::move(single.views.front()));
        }
        // Views are numbered from 0 in sample order; the sample limit keeps the number within a
        // byte.
        record.views.back().viewNumber = static_cast<std::uint8_t>(i);
    }
    return record;
}

} // namespace gp::engine
