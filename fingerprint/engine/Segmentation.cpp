/*
 * Turns a grey image away if it is unusable, scales the rest to an even local contrast, and marks
 * the area where ridges can be read. The mask is first decided on coarse blocks from contrast and
 * coherence, then brought to pixel size; a later step narrows a mask to where the enhanced ridges
 * are strong enough. Large intermediate images live in the set that buffers() returns. Normalising
 * and segmenting both refill the same grey and squared-grey images there, so neither can count on
 * what the other left in them.
 */
#include "fingerprint/engine/Stages.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace gp::engine::stage {

// An empty result means the image passed; otherwise the Quality carries the reason of the first
// check that failed. The pixel type is tested first, so the contrast check reads a single 8-bit
// channel.
std::optional<Quality> checkLimits(const Image& image, const ImageLimits& limits)
{
    Quality q;
    if (image.pixels.type() != CV_8UC1) {
        q.reason = "not an 8-bit grey image";
        return q;
    }
    if (std::min(image.width(), image.height()) < limits.minSide) {
        q.reason = "image too small";
        return q;
    }
    if (std::max(image.width(), image.height()) > limits.maxSide) {
        q.reason = "image too large";
        return q;
    }
    cv::Scalar mean, stddev;
    cv::meanStdDev(image.pixels, mean, stddev);
    if (stddev[0] < limits.minContrast) {
        q.reason = "blank or uniform image";
        return q;
    }
    return std::nullopt;
}

// Subtracts the local mean and divides by the local standard deviation, taken as the root of the
// mean square less the squared mean.
void normalise(const cv::Mat& grey, const NormalisationParameters& p, cv::Mat& out)
{
    // The local grey level and contrast vary slowly: they are averaged on a 4-px grid.
    constexpr int step = 4;
    cv::Scalar mean, stddev;
    cv::meanStdDev(grey, mean, stddev);
    Buffers& s = buffers();
    cv::Mat &g = s.grey, &g2 = s.greySquared;
    grey.convertTo(g, CV_32F);
    cv::multiply(g, g, g2);
    const cv::Size coarseSize((grey.cols + step - 1) / step, (grey.rows + step - 1) / step);
    cv::Mat localMean, localSquare;
    cv::resize(g, localMean, coarseSize, 0, 0, cv::INTER_AREA);
    cv::resize(g2, localSquare, coarseSize, 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(localMean, localMean, cv::Size(0, 0), p.contrastSigma / step);
    cv::GaussianBlur(localSquare, localSquare, cv::Size(0, 0), p.contrastSigma / step);
    cv::Mat contrast = localSquare - localMean.mul(localMean);
    // Rounding can leave a flat area slightly below zero, which the square root would turn into
    // NaN.
    cv::max(contrast, 0.0, contrast);
    cv::sqrt(contrast, contrast);
    // The floor keeps flat areas from having their noise blown up to ridge strength. It follows
    // the whole image's deviation, counted as at least one grey level.
    cv::max(contrast, p.minContrastFraction * std::max(stddev[0], 1.0), contrast);
    cv::resize(localMean, s.localMean, grey.size(), 0, 0, cv::INTER_LINEAR);
    cv::resize(contrast, s.localContrast, grey.size(), 0, 0, cv::INTER_LINEAR);
    // Negated so that ridges (dark) become positive.
    cv::subtract(s.localMean, g, out);
    cv::divide(out, s.localContrast, out);
}

namespace {

// Label 0 is the background, so the search starts at 1. Blocks touching only at a corner are
// separate, the lower label wins a tie, and no set block gives an empty mask.
cv::Mat largestComponent(const cv::Mat& blocks)
{
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(blocks, labels, stats, centroids, 4, CV_32S);
    int best = 0;
    int bestArea = 0;
    for (int i = 1; i < n; ++i) {
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    cv::Mat out = cv::Mat::zeros(blocks.size(), CV_8U);
    if (best > 0)
        out.setTo(255, labels == best);
    return out;
}

void fillHoles(cv::Mat& blocks)
{
    cv::Mat padded;
    // The one-block frame joins all background that reaches the edge, so one fill from the corner
    // marks it. Whatever is still 0 afterwards is enclosed.
    cv::copyMakeBorder(blocks, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, 0);
    cv::floodFill(padded, cv::Point(0, 0), 128);
    cv::Mat holes = padded(cv::Rect(1, 1, blocks.cols, blocks.rows)) == 0;
    blocks.setTo(255, holes);
}

} // namespace

void segment(const cv::Mat& grey, const cv::Mat& coherence, const SegmentationParameters& p, cv::Mat& mask)
{
    const int b = p.blockSize;
    const cv::Size blocksSize((grey.cols + b - 1) / b, (grey.rows + b - 1) / b);
    Buffers& s = buffers();
    cv::Mat &g = s.grey, &g2 = s.greySquared, &blockMask = s.blockMask, &inner = s.bordered;
    grey.convertTo(g, CV_32F);
    cv::multiply(g, g, g2);
    cv::Mat mean, mean2;
    cv::resize(g, mean, blocksSize, 0, 0, cv::INTER_AREA);
    cv::resize(g2, mean2, blocksSize, 0, 0, cv::INTER_AREA);
    cv::Mat variance = mean2 - mean.mul(mean);
    cv::Mat stddev;
    cv::sqrt(cv::max(variance, 0.0), stddev);
    cv::GaussianBlur(stddev, stddev, cv::Size(3, 3), 0.8);

    std::vector<float> values(stddev.begin<float>(), stddev.end<float>());
    const auto high = values.begin() + static_cast<std::ptrdiff_t>(values.size() * 9 / 10);
    std::nth_element(values.begin(), high, values.end());
    // The contrast threshold is relative to the 90th percentile of the blocks, so a few extreme
    // blocks do not set it: of 200 sorted values it takes index 180.
    const double threshold = std::max(p.minStddev, p.varianceFraction * *high);

    cv::Mat blockCoherence;
    cv::resize(coherence, blockCoherence, blocksSize, 0, 0, cv::INTER_AREA);
    // Grainy background and smudges have contrast too, but no ridge flow.
    cv::Mat blocks = (stddev > threshold) & (blockCoherence > p.minCoherence);
    const cv::Mat kernel =
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * p.closeBlocks + 1, 2 * p.closeBlocks + 1));
    // Closing comes first, to bridge small gaps before opening removes what is still thin or
    // isolated.
    cv::morphologyEx(blocks, blocks, cv::MORPH_CLOSE, kernel);
    cv::morphologyEx(blocks, blocks, cv::MORPH_OPEN, kernel);
    blocks = largestComponent(blocks);
    fillHoles(blocks);

    // The block count is rounded up, so the enlarged mask can overshoot and is cropped: 100 pixels
    // in blocks of 16 give 7 blocks, 112 pixels.
    cv::resize(blocks, blockMask, cv::Size(blocksSize.width * b, blocksSize.height * b), 0, 0, cv::INTER_NEAREST);
    blockMask(cv::Rect(0, 0, grey.cols, grey.rows)).copyTo(mask);
    // Blurring and cutting at half height rounds off the staircase outline of the blocks.
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), b / 2.0);
    cv::compare(mask, 127, mask, cv::CMP_GT);
    if (p.erodeBorder > 0) {
        // OpenCV's erosion does not by default eat inwards from the image edge; the zero frame
        // makes it do so.
        cv::copyMakeBorder(mask, inner, 1, 1, 1, 1, cv::BORDER_CONSTANT, 0);
        const cv::Mat e =
            cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * p.erodeBorder + 1, 2 * p.erodeBorder + 1));
        cv::erode(inner, inner, e);
        inner(cv::Rect(1, 1, grey.cols, grey.rows)).copyTo(mask);
    }
}

void edgeDistance(const cv::Mat& mask, cv::Mat& out)
{
    cv::Mat &padded = buffers().paddedMask, &distance = buffers().distance;
    // The frame makes the image edge count as outside, so a mask filling the whole image still has
    // distances to measure.
    cv::copyMakeBorder(mask, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, 0);
    cv::distanceTransform(padded, distance, cv::DIST_L2, 3);
    distance(cv::Rect(1, 1, mask.cols, mask.rows)).copyTo(out);
}

} // namespace gp::engine::stage

namespace gp::engine::stage {

// Keeps the mask where the local root-mean-square of the enhanced image exceeds a share of its
// median inside the mask: with a median of 40 and a share of 0.5, amplitudes above 20 stay. The
// output must not be the mask itself, which is read again after the output is written.
void reliableArea(const cv::Mat& enhanced, const cv::Mat& mask, const SegmentationParameters& p, cv::Mat& out)
{
    // Averaged on a 4-px grid: the amplitude varies slowly, and a wide blur at full size is costly.
    constexpr int step = 4;
    Buffers& s = buffers();
    cv::Mat &squared = s.squared, &energy = s.energy, &amplitude = s.amplitude;
    cv::Mat coarse;
    cv::multiply(enhanced, enhanced, squared);
    cv::resize(squared, coarse, cv::Size((enhanced.cols + step - 1) / step, (enhanced.rows + step - 1) / step), 0, 0,
               cv::INTER_AREA);
    cv::GaussianBlur(coarse, coarse, cv::Size(0, 0), p.amplitudeSmoothing / step);
    cv::resize(coarse, energy, enhanced.size(), 0, 0, cv::INTER_LINEAR);
    cv::max(energy, 0.0, energy);
    cv::sqrt(energy, amplitude);
    std::vector<float> values;
    for (int y = 0; y < mask.rows; y += 2)
        for (int x = 0; x < mask.cols; x += 2)
            if (mask.at<std::uint8_t>(y, x))
                values.push_back(amplitude.at<float>(y, x));
    // Without a sampled mask pixel there is no median to compare with.
    if (values.empty()) {
        mask.copyTo(out);
        return;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    cv::compare(amplitude, p.weakRidgeFraction * *middle, out, cv::CMP_GT);
    cv::bitwise_and(out, mask, out);
}

} // namespace gp::engine::stage
