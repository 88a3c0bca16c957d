#include "fingerprint/engine/Matcher.h"

#include "fingerprint/engine/Compare.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/ProbeModel.h"
#include "fingerprint/engine/Simd.h"

#include <algorithm>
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
    m_views.push_back(std::make_shared<MatchModel>(probeModel(features, matcherParameters())));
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
    clearUpperVectors();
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
    clearUpperVectors();
    return reaches(candidate, probe, threshold);
}

double identificationThreshold(std::size_t comparisons)
{
    const MatcherParameters& p = matcherParameters();
    const double line =
        p.identificationBase +
        p.identificationPerDecade * maths::log10(static_cast<double>(std::max<std::size_t>(comparisons, 1)));
    return std::max(defaultThreshold(), line);
}

namespace {

std::size_t comparisonsOf(std::span<const MatchTemplate> gallery, const MatchTemplate& probe)
{
    std::size_t views = 0;
    for (const MatchTemplate& record : gallery)
        views += record.views().size();
    return views * probe.views().size();
}

// The best score of a record's view pairs when it is above `floor`; otherwise some value not above it.
double recordScore(const MatchTemplate& candidate, const MatchTemplate& probe, double floor)
{
    double best = 0;
    for (const auto& c : candidate.views())
        for (const auto& q : probe.views())
            best = std::max(best, compare(*c, *q, matcherParameters(), {std::max(floor, best)}).score);
    return best;
}

// Takes a record's score into the running best and runner-up; a tie leaves the earlier record the best.
void take(SearchResult& r, std::size_t index, double score)
{
    if (!r.best || score > r.bestScore) {
        if (r.best)
            r.runnerUpScore = r.bestScore;
        r.best = index;
        r.bestScore = score;
    } else {
        r.runnerUpScore = std::max(r.runnerUpScore, score);
    }
}

SearchResult decided(SearchResult r)
{
    const double margin = matcherParameters().identificationMargin;
    if (r.best && r.bestScore >= r.threshold && r.bestScore - r.runnerUpScore >= margin)
        r.identified = r.best;
    return r;
}

} // namespace

namespace {

// The search over `size` records, record(i) giving the i-th.
template <class Record>
SearchResult searchRecords(std::size_t size, Record record, const MatchTemplate& probe, std::size_t alsoCounted)
{
    clearUpperVectors();
    SearchResult r;
    std::size_t views = 0;
    for (std::size_t i = 0; i < size; ++i)
        views += record(i).views().size();
    r.threshold = identificationThreshold(views * probe.views().size() + alsoCounted);
    const double margin = matcherParameters().identificationMargin;
    for (std::size_t i = 0; i < size; ++i) {
        // The templates ahead are fetched while this one is compared (a large gallery is not in the cache), in
        // stages: the list of views three ahead, the views two ahead, their tables one ahead.
        if (i + 3 < size)
            MatchModel::prefetch(record(i + 3).views().data(),
                                 record(i + 3).views().size() * sizeof(std::shared_ptr<const MatchModel>));
        if (i + 2 < size)
            for (const auto& view : record(i + 2).views())
                MatchModel::prefetch(view.get(), sizeof(MatchModel));
        if (i + 1 < size)
            for (const auto& view : record(i + 1).views())
                view->prefetch();
        // What this record's score can still change: it must be exact where it would become the best; as a
        // runner-up it matters only above both the best so far and the threshold, less the margin. Below that
        // floor it need not be scored in full. The floor sits a hair low, so rounding never skips a record that
        // decides.
        double floor = -std::numeric_limits<double>::infinity();
        if (r.best)
            floor = std::max(r.bestScore - margin, std::min(r.bestScore, r.threshold - margin)) - 1e-9;
        take(r, i, recordScore(record(i), probe, floor));
    }
    return decided(r);
}

} // namespace

SearchResult search(std::span<const MatchTemplate> gallery, const MatchTemplate& probe, std::size_t alsoCounted)
{
    return searchRecords(
        gallery.size(), [gallery](std::size_t i) -> const MatchTemplate& { return gallery[i]; }, probe, alsoCounted);
}

SearchResult search(std::span<const MatchTemplate* const> gallery, const MatchTemplate& probe, std::size_t alsoCounted)
{
    static const MatchTemplate none;
    return searchRecords(
        gallery.size(), [gallery](std::size_t i) -> const MatchTemplate& { return gallery[i] ? *gallery[i] : none; },
        probe, alsoCounted);
}

SearchResult searchExhaustive(std::span<const MatchTemplate> gallery, const MatchTemplate& probe,
                              std::size_t alsoCounted)
{
    clearUpperVectors();
    SearchResult r;
    r.threshold = identificationThreshold(comparisonsOf(gallery, probe) + alsoCounted);
    for (std::size_t i = 0; i < gallery.size(); ++i)
        take(r, i, score(gallery[i], probe));
    return decided(r);
}

} // namespace gp::engine
