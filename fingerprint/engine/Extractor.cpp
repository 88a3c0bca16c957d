#include "fingerprint/engine/Extractor.h"

namespace gp::engine {

Extraction extract(const Image& image, const Parameters& parameters)
{
    (void)parameters;
    Extraction result;
    result.features.width = image.width();
    result.features.height = image.height();
    result.quality.poor = true;
    result.quality.reason = "extraction not available yet";
    return result;
}

} // namespace gp::engine
