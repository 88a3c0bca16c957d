#include "fingerprint/engine/Matcher.h"

#include "fingerprint/engine/MatchModel.h"

#include <cmath>
#include <limits>

namespace gp::engine {

namespace {
const MatcherParameters& matcherParameters()
{
    static const MatcherParameters p{};
    return p;
}

// Whether the best view pair reaches the threshold: the first one that does settles it, so a match need not
// compare the remaining views.
bool reaches(const MatchTemplate& candidate, const MatchTemplate& probe, double threshold)
{
    if (candidate.empty() || probe.empty())
        return 0.0 >= threshold; // as score() gives 0 then
    // Only whether a score reaches the threshold counts: alignments that cannot are not scored in full, and a
    // comparison ends at the first that does.
    const CompareLimits limits{std::nextafter(threshold, -std::numeric_limits<double>::infinity()), threshold};
    for (const auto& c : candidate.views())
        for (const auto& q : probe.views())
            if (compare(*c, *q, matcherParameters(), limits).score >= threshold)
                return true;
    return false;
}
} // namespace

MatchTemplate::MatchTemplate(const Template& record)
{
    for (std::size_t i = 0; i < record.views.size(); ++i)
        m_views.push_back(
            std::make_shared<MatchModel>(MatchModel::build(viewFeatures(record, i), matcherParameters())));
}

MatchTemplate::MatchTemplate(const FeatureSet& features)
{
    m_views.push_back(std::make_shared<MatchModel>(MatchModel::build(features, matcherParameters(), true)));
}

std::size_t MatchTemplate::memoryBytes() const
{
    std::size_t total = sizeof(*this) + m_views.capacity() * sizeof(m_views[0]);
    for (const auto& v : m_views)
        total += v->memoryBytes() + 16; // shared control block
    return total;
}

double score(const MatchTemplate& candidate, const MatchTemplate& probe)
{
    double best = 0;
    for (const auto& c : candidate.views())
        for (const auto& q : probe.views())
            best = std::max(best, compare(*c, *q, matcherParameters(), {best}).score); // no lower score counts
    return best;
}

double score(const Template& candidate, const FeatureSet& probe)
{
    return score(MatchTemplate(candidate), MatchTemplate(probe));
}

double defaultThreshold()
{
    return matcherParameters().threshold;
}

bool verify(const Template& candidate, const FeatureSet& probe, double threshold)
{
    return score(candidate, probe) >= threshold;
}

bool verify(const MatchTemplate& candidate, const MatchTemplate& probe, double threshold)
{
    return reaches(candidate, probe, threshold);
}

std::optional<std::size_t> identify(std::span<const MatchTemplate> gallery, const MatchTemplate& probe,
                                    double threshold)
{
    for (std::size_t i = 0; i < gallery.size(); ++i) {
        // The templates ahead are fetched while this one is compared (a large gallery is not in the cache), in
        // stages: the list of views three ahead, the views two ahead, their tables one ahead.
        if (i + 3 < gallery.size())
            MatchModel::prefetch(gallery[i + 3].views().data(),
                                 gallery[i + 3].views().size() * sizeof(std::shared_ptr<const MatchModel>));
        if (i + 2 < gallery.size())
            for (const auto& view : gallery[i + 2].views())
                MatchModel::prefetch(view.get(), sizeof(MatchModel));
        if (i + 1 < gallery.size())
            for (const auto& view : gallery[i + 1].views())
                view->prefetch();
        if (reaches(gallery[i], probe, threshold))
            return i;
    }
    return std::nullopt;
}

} // namespace gp::engine
