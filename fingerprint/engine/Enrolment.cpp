#include "fingerprint/engine/Enrolment.h"

namespace gp::engine {

Template enrol(std::span<const Extraction> samples)
{
    if (samples.empty() || samples.size() > kMaxEnrolmentSamples)
        throw EngineError("enrolment takes 1 to " + std::to_string(kMaxEnrolmentSamples) + " samples");
    Template record;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Extraction& sample = samples[i];
        if (sample.quality.poor)
            throw EngineError("sample " + std::to_string(i + 1) + " is a poor scan: " + sample.quality.reason);
        Template single = templateFromFeatures(sample.features, static_cast<std::uint8_t>(sample.quality.value));
        if (record.views.empty()) {
            record = std::move(single);
        } else {
            // One coordinate space for all views: the largest sample's.
            record.width = std::max(record.width, single.width);
            record.height = std::max(record.height, single.height);
            record.views.push_back(std::move(single.views.front()));
        }
        record.views.back().viewNumber = static_cast<std::uint8_t>(i);
    }
    return record;
}

} // namespace gp::engine
