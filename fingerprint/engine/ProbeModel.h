#pragma once

// Internal: the match-ready form of a print that is compared with many templates (a touch searched in a gallery).

#include "fingerprint/engine/Features.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

// MatchModel::build plus the probe-side tables (about 120 KB): the probe index and, when descriptor anchors are on,
// the minutiae's local descriptors.
MatchModel probeModel(const FeatureSet& features, const MatcherParameters& p);

} // namespace gp::engine
