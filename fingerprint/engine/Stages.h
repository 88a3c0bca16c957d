#pragma once

// Internal: the extraction stages, in the order extract() runs them. Stages write their images into the caller's
// (cv::Mat::create keeps a buffer of the right size), so that extract() can reuse the previous call's buffers: at
// these sizes fresh ones cost more in page faults than the work done on them.

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "fingerprint/engine/Features.h"
#include "fingerprint/engine/Image.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine::stage {

// Ridge flow per pixel: direction of the ridges in radians [0, pi) and coherence [0, 1].
struct OrientationField {
    cv::Mat angle;        // CV_32F
    cv::Mat coherence;    // CV_32F
    cv::Mat bin;          // CV_8U, angle quantised to OrientationParameters::angleBins
    cv::Mat gridA, gridB; // CV_32F, the flow averaged on a 4-px grid as doubled-angle vectors, length = coherence
};

// The stages' intermediate images, one set per thread, reused from one extraction to the next.
struct Buffers {
    cv::Mat smooth, gx, gy, tensorA, tensorB, tensorC, fieldA, fieldB, doubled, refinedA, refinedB; // orientation
    cv::Mat localMean, localContrast;                                                               // normalisation
    cv::Mat grey, greySquared, blockMask, bordered;                                                 // segmentation
    cv::Mat periodFull;                                                                             // frequency
    cv::Mat padded, wideMask, smoothed;                                                             // enhancement
    cv::Mat squared, energy, amplitude;                                                             // reliable area
    cv::Mat visited;                                                                                // binarisation
    cv::Mat paddedMask, distance;                                                                   // edge distance
    std::vector<cv::Point> candidates, removal;                                                     // thinning
};
Buffers& buffers();
// Frees the calling thread's buffers (after an image much larger than a reader's frame).
void releaseBuffers();

std::optional<Quality> checkLimits(const Image& image, const ImageLimits& limits);
// Zero local mean, unit local contrast (where the print has any), ridges positive.
void normalise(const cv::Mat& grey, const NormalisationParameters& p, cv::Mat& out);
// CV_8U mask, 255 on the fingerprint area.
void segment(const cv::Mat& grey, const cv::Mat& coherence, const SegmentationParameters& p, cv::Mat& mask);
void orientation(const cv::Mat& normalised, const OrientationParameters& p, OrientationField& field);
// The flow estimated again from the first enhanced image and combined with the first estimate (direction and bins
// change, coherence is kept).
void refineOrientation(const cv::Mat& enhanced, const OrientationParameters& p, OrientationField& field);
// Ridge period in pixels, CV_32F, one value per pixel.
// The period on the cells (PeriodGrid) that hold a flow cell with a direction, from the per-pixel period at each
// cell's centre (within the image).
PeriodGrid periodGrid(const cv::Mat& period, const FlowGrid& flow);
void frequency(const cv::Mat& normalised, const OrientationField& field, const cv::Mat& mask,
               const FrequencyParameters& p, cv::Mat& out);
void enhance(const cv::Mat& normalised, const OrientationField& field, const cv::Mat& period, const cv::Mat& mask,
             const EnhancementParameters& p, int angleBins, cv::Mat& out);
cv::Mat enhance(const cv::Mat& normalised, const OrientationField& field, const cv::Mat& period, const cv::Mat& mask,
                const EnhancementParameters& p, int angleBins);
// The mask without the areas where the enhanced ridges are too weak to trust (creases, smudges, noise).
void reliableArea(const cv::Mat& enhanced, const cv::Mat& mask, const SegmentationParameters& p, cv::Mat& out);
// CV_8U, 1 on ridges, without tiny ridge or valley fragments.
void binarise(const cv::Mat& enhanced, const cv::Mat& mask, const BinarisationParameters& p, cv::Mat& out);
void thin(cv::Mat& binary, const ThinningParameters& p);
// The skeleton without its spurs and with its short breaks joined. Thin it again after: a removed spur or a drawn
// join can leave a staircase corner.
void cleanSkeleton(cv::Mat& skeleton, const cv::Mat& period, const MinutiaeParameters& mp, const FilterParameters& p);
// Distance of each pixel to the mask edge, CV_32F.
void edgeDistance(const cv::Mat& mask, cv::Mat& out);
std::vector<Minutia> findMinutiae(const cv::Mat& skeleton, const cv::Mat& edge, const MinutiaeParameters& p,
                                  std::vector<int>& branchLengths);
std::vector<Minutia> filterMinutiae(std::vector<Minutia> minutiae, const std::vector<int>& branchLengths,
                                    const cv::Mat& edge, const FilterParameters& p);
FlowGrid flowGrid(const OrientationField& field, const cv::Mat& mask);
Quality assessQuality(const cv::Mat& mask, const OrientationField& field, const std::vector<Minutia>& minutiae,
                      const QualityParameters& p);

// Integer pixel offsets of a line through the origin at each quantised angle, -radius..radius.
struct LineOffsets {
    std::vector<std::vector<cv::Point>> byBin;
};
LineOffsets lineOffsets(int bins, int radius, bool normal);

} // namespace gp::engine::stage
