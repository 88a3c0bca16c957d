#pragma once

// Internal: the extraction stages, in the order extract() runs them.

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "fingerprint/engine/Features.h"
#include "fingerprint/engine/Image.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine::stage {

// Ridge flow per pixel: direction of the ridges in radians [0, pi) and coherence [0, 1].
struct OrientationField {
    cv::Mat angle;     // CV_32F
    cv::Mat coherence; // CV_32F
    cv::Mat bin;       // CV_8U, angle quantised to OrientationParameters::angleBins
};

std::optional<Quality> checkLimits(const Image& image, const ImageLimits& limits);
// Zero mean, unit variance, ridges positive.
cv::Mat normalise(const cv::Mat& grey);
// CV_8U mask, 255 on the fingerprint area.
cv::Mat segment(const cv::Mat& grey, const cv::Mat& coherence, const SegmentationParameters& p);
OrientationField orientation(const cv::Mat& normalised, const OrientationParameters& p);
// Ridge period in pixels, CV_32F, one value per pixel.
cv::Mat frequency(const cv::Mat& normalised, const OrientationField& field, const cv::Mat& mask,
                  const FrequencyParameters& p);
cv::Mat enhance(const cv::Mat& normalised, const OrientationField& field, const cv::Mat& period, const cv::Mat& mask,
                const EnhancementParameters& p, int angleBins);
// The mask without the areas where the enhanced ridges are too weak to trust (creases, smudges, noise).
cv::Mat reliableArea(const cv::Mat& enhanced, const cv::Mat& mask, const SegmentationParameters& p);
// CV_8U, 1 on ridges, without tiny ridge or valley fragments.
cv::Mat binarise(const cv::Mat& enhanced, const cv::Mat& mask, const BinarisationParameters& p);
void thin(cv::Mat& binary, const ThinningParameters& p);
// Distance of each pixel to the mask edge, CV_32F.
cv::Mat edgeDistance(const cv::Mat& mask);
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
