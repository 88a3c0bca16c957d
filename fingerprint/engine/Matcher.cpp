#include "fingerprint/engine/Matcher.h"

namespace gp::engine {

struct MatchModel {
    FeatureSet features;
};

MatchTemplate::MatchTemplate(const Template& record)
{
    for (std::size_t i = 0; i < record.views.size(); ++i)
        m_views.push_back(std::make_shared<MatchModel>(MatchModel{viewFeatures(record, i)}));
}

MatchTemplate::MatchTemplate(const FeatureSet& features)
{
    m_views.push_back(std::make_shared<MatchModel>(MatchModel{features}));
}

std::size_t MatchTemplate::memoryBytes() const
{
    return 0;
}

double score(const MatchTemplate&, const MatchTemplate&)
{
    return 0.0;
}

double score(const Template& candidate, const FeatureSet& probe)
{
    return score(MatchTemplate(candidate), MatchTemplate(probe));
}

double defaultThreshold()
{
    return 40.0;
}

bool verify(const Template& candidate, const FeatureSet& probe, double threshold)
{
    return score(candidate, probe) >= threshold;
}

bool verify(const MatchTemplate& candidate, const MatchTemplate& probe, double threshold)
{
    return score(candidate, probe) >= threshold;
}

std::optional<std::size_t> identify(std::span<const MatchTemplate> gallery, const MatchTemplate& probe,
                                    double threshold)
{
    for (std::size_t i = 0; i < gallery.size(); ++i)
        if (score(gallery[i], probe) >= threshold)
            return i;
    return std::nullopt;
}

} // namespace gp::engine
