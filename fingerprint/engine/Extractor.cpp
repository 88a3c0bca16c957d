#include "fingerprint/engine/Extractor.h"

#include "fingerprint/engine/PerThread.h"
#include "fingerprint/engine/Stages.h"

namespace gp::engine {

namespace {

// Above this many pixels the buffers are freed after the extraction instead of being kept for the next one.
constexpr std::size_t kKeptPixels = 2 * 640 * 480;

// The stages' results, kept per thread from one call to the next: at these sizes fresh buffers cost more in page
// faults than the work done on them.
struct Results {
    cv::Mat normalised, mask, period, enhanced, reliable, skeleton, edge;
    stage::OrientationField field;
};

Results& results()
{
    return perThread<Results>([] {});
}

} // namespace

namespace stage {

Buffers& buffers()
{
    return perThread<Buffers>([] {});
}

void releaseBuffers()
{
    buffers() = {};
    results() = {};
}

} // namespace stage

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

    Results& r = results();
    stage::normalise(image.pixels, p.normalisation, r.normalised);
    stage::orientation(r.normalised, p.orientation, r.field);
    stage::segment(image.pixels, r.field.coherence, p.segmentation, r.mask);
    stage::frequency(r.normalised, r.field, r.mask, p.frequency, r.period);
    stage::enhance(r.normalised, r.field, r.period, r.mask, p.enhancement, p.orientation.angleBins, r.enhanced);
    // The enhanced ridges show the flow more clearly than the raw image (pores, creases and noise are gone), so the
    // flow is estimated again from them and the print enhanced a second time along it.
    stage::refineOrientation(r.enhanced, p.orientation, r.field);
    stage::enhance(r.normalised, r.field, r.period, r.mask, p.enhancement, p.orientation.angleBins, r.enhanced);
    stage::reliableArea(r.enhanced, r.mask, p.segmentation, r.reliable);
    stage::binarise(r.enhanced, r.mask, p.binarisation, r.skeleton);
    stage::thin(r.skeleton, p.thinning);
    stage::cleanSkeleton(r.skeleton, r.period, p.minutiae, p.filters);
    stage::thin(r.skeleton, p.thinning);
    stage::edgeDistance(r.reliable, r.edge);
    std::vector<int> branchLengths;
    auto minutiae = stage::findMinutiae(r.skeleton, r.edge, p.minutiae, branchLengths);
    result.features.minutiae = stage::filterMinutiae(std::move(minutiae), branchLengths, r.edge, p.filters);
    result.features.flow = stage::flowGrid(r.field, r.reliable);
    result.features.period = stage::periodGrid(r.period, result.features.flow);
    result.quality = stage::assessQuality(r.mask, r.field, result.features.minutiae, p.quality);
    if (image.pixels.total() > kKeptPixels)
        stage::releaseBuffers();
    return result;
}

} // namespace gp::engine
