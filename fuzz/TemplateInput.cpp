/*
 * Chains the engine's steps so that each check works on what the one before produced, and returns
 * the message of the first check that fails.
 */
#include "fuzz/TemplateInput.h"

#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Matcher.h"
#include "fingerprint/engine/Template.h"

#include <algorithm>

namespace gp::fuzz {

std::string checkTemplateInput(std::span<const std::uint8_t> bytes)
{
    engine::Template record;
    try {
        record = engine::importTemplate(bytes);
    } catch (const engine::TemplateError&) {
        return {};
    }
    // The comparison covers length as well as content, so bytes that import skipped over would
    // show up here too.
    if (const auto again = engine::exportTemplate(record); !std::ranges::equal(again, bytes))
        return "the accepted record does not export to the same bytes";
    const engine::MatchTemplate candidate(record);
    for (const auto& view : candidate.views())
        if (view->memoryBytes() > engine::MatchModel::kMaxBytes)
            return "a view's match-ready form takes " + std::to_string(view->memoryBytes()) + " bytes";
    const engine::MatchTemplate probe(engine::viewFeatures(record, 0));
    if (probe.views().front()->memoryBytes() > engine::MatchModel::kMaxProbeBytes)
        return "the probe form takes " + std::to_string(probe.views().front()->memoryBytes()) + " bytes";
    const double score = engine::score(candidate, probe);
    // The range test is negated because NaN fails both comparisons, so a NaN score is reported as
    // well.
    if (!(score >= 0 && score <= 100))
        return "score " + std::to_string(score) + " outside 0 to 100";
    return {};
}

} // namespace gp::fuzz
