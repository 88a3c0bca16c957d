#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "fingerprint/engine/Features.h"
#include "fingerprint/engine/Template.h"

namespace gp::engine {

struct MatchModel; // precomputed minutiae and neighbour-edge tables of one view

// The immutable match-ready form of a template (all views) or of one feature set. Cheap to copy (shared).
class MatchTemplate
{
public:
    MatchTemplate() = default;
    explicit MatchTemplate(const Template& record);
    explicit MatchTemplate(const FeatureSet& features);

    bool empty() const { return m_views.empty(); }
    const std::vector<std::shared_ptr<const MatchModel>>& views() const { return m_views; }
    std::size_t memoryBytes() const;

private:
    std::vector<std::shared_ptr<const MatchModel>> m_views;
};

// Similarity of a template and a probe, 0 to 100: 100 * pairs^2 / (common-area minutiae of the probe x those of
// the template), under the best alignment found, where each pair counts from 0 to 2 by how close its minutiae lie
// (about 1 on average for a true pair, less for chance pairs); times the square root of the share of pairs that a
// nearby pair backs up (both moved alike), how well the ridge flow agrees there, and discounts for a small common
// area and for unusually dense minutiae. Same finger: typically 25 to 100; different fingers: mostly below 5, 1 in
// 10,000 above about 11.7, 1 in 100,000 above about 16.
// See defaultThreshold() for the decision point. Scores are comparable across calls and templates.
double score(const MatchTemplate& candidate, const MatchTemplate& probe);
double score(const Template& candidate, const FeatureSet& probe);

// Decision threshold (score >= threshold means the same finger), set for a false-match rate of at most 1 in 10,000
// on every sensor of our tuning data: 1 in 100,000 of their impostor pairs pooled.
double defaultThreshold();

bool verify(const Template& candidate, const FeatureSet& probe, double threshold = defaultThreshold());
bool verify(const MatchTemplate& candidate, const MatchTemplate& probe, double threshold = defaultThreshold());

// Index of the first template in list order whose score reaches the threshold (the station's "first row wins"
// rule), or nothing. Reuses per-thread scratch buffers, so one thread can run many searches without allocating.
std::optional<std::size_t> identify(std::span<const MatchTemplate> gallery, const MatchTemplate& probe,
                                    double threshold = defaultThreshold());

} // namespace gp::engine
