#include "fingerprint/engine/Extractor.h"

#include "fingerprint/engine/Stages.h"

namespace gp::engine {

Extraction extract(const Image& input, const Parameters& p)
{
    Extraction result;
    if (input.empty()) {
        result.quality.reason = "empty image";
        return result;
    }
    const Image image = atStandardResolution(input);
    result.features.width = image.width();
    result.features.height = image.height();
    if (auto refused = stage::checkLimits(image, p.limits)) {
        result.quality = *refused;
        return result;
    }

    const cv::Mat normalised = stage::normalise(image.pixels);
    const stage::OrientationField field = stage::orientation(normalised, p.orientation);
    const cv::Mat mask = stage::segment(image.pixels, field.coherence, p.segmentation);
    const cv::Mat period = stage::frequency(normalised, field, mask, p.frequency);
    const cv::Mat enhanced = stage::enhance(normalised, field, period, mask, p.enhancement, p.orientation.angleBins);
    const cv::Mat reliable = stage::reliableArea(enhanced, mask, p.segmentation);
    cv::Mat skeleton = stage::binarise(enhanced, mask, p.binarisation);
    stage::thin(skeleton, p.thinning);
    const cv::Mat edge = stage::edgeDistance(reliable);
    std::vector<int> branchLengths;
    auto minutiae = stage::findMinutiae(skeleton, edge, p.minutiae, branchLengths);
    result.features.minutiae = stage::filterMinutiae(std::move(minutiae), branchLengths, edge, p.filters);
    result.features.flow = stage::flowGrid(field, reliable);
    result.quality = stage::assessQuality(mask, field, result.features.minutiae, p.quality);
    return result;
}

} // namespace gp::engine
