#pragma once

#include "fingerprint/engine/Features.h"
#include "fingerprint/engine/Image.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

// Image to minutiae. Never throws for pixel content: blank, uniform, noise-only, tiny or huge images come back
// with quality.poor set and a reason (thresholds in Parameters.h, QualityParameters and ImageLimits).
Extraction extract(const Image& image, const Parameters& parameters = Parameters{});

} // namespace gp::engine
