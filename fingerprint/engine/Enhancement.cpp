#include "fingerprint/engine/Stages.h"

#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

namespace gp::engine::stage {

namespace {

constexpr int kMinPeriodBin = 4;
constexpr int kMaxPeriodBin = 16;

// Oriented 1-D filtering: each pixel takes the weighted sum of the pixels on the line through it at its own
// quantised angle. Two passes of this (along the ridge, then across it) act like an oriented Gabor filter at a
// fraction of the cost.
template <typename WeightsFor>
void orientedPass(const cv::Mat& in, const cv::Mat& bins, const cv::Mat& mask, const LineOffsets& offsets, int radius,
                  WeightsFor weightsFor, cv::Mat& out)
{
    cv::Mat& padded = buffers().padded;
    cv::copyMakeBorder(in, padded, radius, radius, radius, radius, cv::BORDER_REFLECT);
    out.create(in.size(), CV_32F);
    out.setTo(0);
    const auto step = static_cast<int>(padded.step1());
    std::vector<std::vector<int>> linear(offsets.byBin.size());
    for (std::size_t i = 0; i < offsets.byBin.size(); ++i)
        for (const cv::Point& o : offsets.byBin[i])
            linear[i].push_back(o.y * step + o.x);
    for (int y = 0; y < in.rows; ++y) {
        const std::uint8_t* m = mask.ptr<std::uint8_t>(y);
        const std::uint8_t* b = bins.ptr<std::uint8_t>(y);
        const float* centre = padded.ptr<float>(y + radius) + radius;
        float* o = out.ptr<float>(y);
        for (int x = 0; x < in.cols; ++x) {
            if (!m[x])
                continue;
            const std::vector<int>& line = linear[b[x]];
            const float* w = weightsFor(y, x);
            const float* c = centre + x;
            float sum = 0;
            for (std::size_t k = 0; k < line.size(); ++k)
                sum += w[k] * c[line[k]];
            o[x] = sum;
        }
    }
}

} // namespace

cv::Mat enhance(const cv::Mat& normalised, const OrientationField& field, const cv::Mat& period, const cv::Mat& mask,
                const EnhancementParameters& p, int angleBins)
{
    cv::Mat out;
    enhance(normalised, field, period, mask, p, angleBins, out);
    return out;
}

void enhance(const cv::Mat& normalised, const OrientationField& field, const cv::Mat& period, const cv::Mat& mask,
             const EnhancementParameters& p, int angleBins, cv::Mat& out)
{
    // Mask dilated so that the across-ridge pass has smoothed input on both sides of the edge.
    cv::Mat& wide = buffers().wideMask;
    cv::Mat& smoothed = buffers().smoothed;
    cv::dilate(mask, wide,
               cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * p.acrossRadius + 1, 2 * p.acrossRadius + 1)));

    std::vector<float> along;
    float total = 0;
    for (int k = -p.alongRadius; k <= p.alongRadius; ++k) {
        along.push_back(std::exp(-0.5f * static_cast<float>(k * k) / static_cast<float>(p.alongSigma * p.alongSigma)));
        total += along.back();
    }
    for (float& w : along)
        w /= total;
    orientedPass(
        normalised, field.bin, wide, lineOffsets(angleBins, p.alongRadius, false), p.alongRadius,
        [&](int, int) { return along.data(); }, smoothed);

    std::vector<std::vector<float>> across;
    for (int periodBin = kMinPeriodBin; periodBin <= kMaxPeriodBin; ++periodBin) {
        const double sigma = p.acrossSigmaFactor * periodBin;
        std::vector<float> kernel;
        double mean = 0;
        for (int k = -p.acrossRadius; k <= p.acrossRadius; ++k) {
            const double v = std::exp(-0.5 * k * k / (sigma * sigma)) * std::cos(2 * std::numbers::pi * k / periodBin);
            kernel.push_back(static_cast<float>(v));
            mean += v;
        }
        mean /= static_cast<double>(kernel.size());
        for (float& v : kernel)
            v -= static_cast<float>(mean); // no response to flat areas
        across.push_back(std::move(kernel));
    }
    orientedPass(
        smoothed, field.bin, mask, lineOffsets(angleBins, p.acrossRadius, true), p.acrossRadius,
        [&](int y, int x) {
            const int bin = std::clamp(static_cast<int>(period.at<float>(y, x) + 0.5f), kMinPeriodBin, kMaxPeriodBin);
            return across[static_cast<std::size_t>(bin - kMinPeriodBin)].data();
        },
        out);
}

} // namespace gp::engine::stage
