#pragma once

#include <span>

#include "fingerprint/engine/Features.h"
#include "fingerprint/engine/Parameters.h"
#include "fingerprint/engine/Template.h"

namespace gp::engine {

inline constexpr std::size_t kMaxEnrolmentSamples = 4;

// A record holds one finger: a sample of another finger among its views would let that finger pass as the
// enrolled person. A sample counts as the same finger as the samples taken before it when it matches at least one
// of them at the one-to-one threshold (defaultThreshold(), as verify() decides), each earlier sample in the form the
// record will store it. Asking it to match every earlier one instead refuses nearly twice as many genuine samples
// (impressions of one finger often barely overlap) for a false-match rate that the one-to-one threshold keeps at
// 1 in 10,000 per comparison already.
bool matchesEarlierSamples(std::span<const FeatureSet> earlier, const FeatureSet& sample);

// Whether a good sample is also worth a view of the record: enough minutiae well inside the print
// (QualityParameters::minEnrolmentMinutiae). One with fewer is refused as a poor scan and asked for again.
bool helpsEnrolment(const FeatureSet& sample, const QualityParameters& p = QualityParameters{});

// Thrown by enrol() when the samples are not all of one finger.
class DifferentFingersError : public EngineError
{
public:
    DifferentFingersError(std::size_t sample, const std::string& message) : EngineError(message), m_sample(sample) {}
    // 0-based index of the first sample that matches none of the samples linked to the first one.
    std::size_t sample() const { return m_sample; }

private:
    std::size_t m_sample;
};

// One template from 1..4 good samples of the same finger. Each sample becomes a view of the record; the matcher
// takes the best view, which on our tuning data beat merging the samples into one minutiae set.
// The samples must be of one finger: each linked to the first through samples that match (matchesEarlierSamples
// between any earlier and later one), so that a set an enrolment control took one by one always passes.
// Throws DifferentFingersError when they are not, EngineError for 0 or more than 4 samples, or when a sample is poor.
Template enrol(std::span<const Extraction> samples);

} // namespace gp::engine
