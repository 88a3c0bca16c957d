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
// nearby pair backs up (both moved alike), how well the ridge flow agrees there, a factor of 0.85 to 1.2 for how
// well the ridge spacing agrees (where both views carry it; above 1 only over a large common area), and discounts for a
// small common area and for unusually dense minutiae. Same finger: typically 25 to 100; different fingers: mostly below
// 5, 1 in 10,000 above about 10.4, 1 in 100,000 above about 13 to 13.5 (real prints of twelve sensors pooled). See
// defaultThreshold() for the decision point. Scores are comparable across calls and templates.
double score(const MatchTemplate& candidate, const MatchTemplate& probe);
double score(const Template& candidate, const FeatureSet& probe);

// Decision threshold (score >= threshold means the same finger), set for a false-match rate of at most 1 in 10,000
// on every sensor of our tuning data: 1 in 100,000 of their impostor pairs pooled.
double defaultThreshold();

bool verify(const Template& candidate, const FeatureSet& probe, double threshold = defaultThreshold());
bool verify(const MatchTemplate& candidate, const MatchTemplate& probe, double threshold = defaultThreshold());

// Open-set identification: which record of a gallery, if any, the probe belongs to, knowing that most touches at
// a station may come from people who are not enrolled at all.
//
// The probe is compared with every record; a record scores the best of its view pairs (score() above). The best
// record is identified only when both hold:
//  - its score reaches identificationThreshold(comparisons), comparisons being the view pairs searched (a record
//    of 4 views against a one-view probe counts 4). A stranger gets one chance of a false match per comparison, so
//    the threshold rises with the gallery: base + perDecade * log10(comparisons), where perDecade is how far the
//    impostor score tail moves per tenfold drop in its rate, so that each tenfold more comparisons leaves a
//    stranger's chance per touch where it was; and never below the one-to-one defaultThreshold(), so that a small
//    gallery asks no less than verify() does.
//  - it leads every other record by at least the margin: a touch that two records claim nearly alike is refused
//    rather than given to either (it is a failed attempt, never a guess).
// The numbers are MatcherParameters' identificationBase, identificationPerDecade and identificationMargin: 8.69,
// 3.93 and 3.71, under the floor of the one-to-one threshold 13.8. A one-view touch needs 13.8 against up to 20 view
// pairs, 16.6 against 25 records of 4 views, 22.8 against 1,000 such records (4,000 view pairs); and 3.71 points over
// the runner-up. They come from the impostor score tail of 414,720 real impostor pairs, fitted pooled and without
// each of their twelve sensors in turn, with a factor of five to spare for a sensor whose tail lies above the
// pooled one (Parameters.h gives the fit), so a stranger is identified at most about 1 in 1,000 touches at every
// gallery size up to 10,000 records of 4 views.
struct SearchResult {
    std::optional<std::size_t> identified; // the decision: index of the record identified, or nothing
    std::optional<std::size_t> best;       // the best-scoring record, identified or not (nothing for an empty gallery)
    double bestScore = 0;
    double runnerUpScore = 0; // best score of any other record (exact whenever it could change the decision)
    double threshold = 0;     // the threshold this gallery's size called for
};

// The score the best record must reach when `comparisons` view pairs were searched.
double identificationThreshold(std::size_t comparisons);

// Searches the whole gallery (records without views score 0). best and bestScore are exact, the earliest record
// winning a tie. A record whose score can decide nothing (not above the best so far, and either short of it by the
// margin or at most threshold - margin) is not scored in full, so runnerUpScore is exact only where it could
// matter: above max(bestScore, threshold) - margin. Fetches records ahead and reuses per-thread scratch buffers, so one
// thread can run many searches without allocating.
// `alsoCounted` view pairs are added to the gallery's own in the threshold: those of records the station's gallery
// holds besides the ones searched (an enrolment's new record, before it is saved).
SearchResult search(std::span<const MatchTemplate> gallery, const MatchTemplate& probe, std::size_t alsoCounted = 0);
// The same over a gallery held elsewhere, by address (null: a record without views), so that a caller whose records
// live in its own objects searches them in place; they must outlive the call.
SearchResult search(std::span<const MatchTemplate* const> gallery, const MatchTemplate& probe,
                    std::size_t alsoCounted = 0);

// The same search scoring every record in full: the plain form search() must always decide alike.
SearchResult searchExhaustive(std::span<const MatchTemplate> gallery, const MatchTemplate& probe,
                              std::size_t alsoCounted = 0);

} // namespace gp::engine
