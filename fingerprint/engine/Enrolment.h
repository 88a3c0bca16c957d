#pragma once

#include <span>

#include "fingerprint/engine/Features.h"
#include "fingerprint/engine/Template.h"

namespace gp::engine {

inline constexpr std::size_t kMaxEnrolmentSamples = 4;

// One template from 1..4 good samples of the same finger. Each sample becomes a view of the record; the matcher
// takes the best view, which on our tuning data beat merging the samples into one minutiae set.
// Throws EngineError for 0 or more than 4 samples, or when a sample is poor.
Template enrol(std::span<const Extraction> samples);

} // namespace gp::engine
