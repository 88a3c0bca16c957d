#include "fingerprint/engine/Stages.h"

#include <cmath>
#include <numbers>

#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Simd.h"

#include <opencv2/imgproc.hpp>

namespace gp::engine::stage {

namespace {

constexpr int kMinPeriodBin = 4;
constexpr int kMaxPeriodBin = 16;

float lineSum(const std::vector<int>& line, const float* w, const float* c)
{
    float sum = 0;
    for (std::size_t k = 0; k < line.size(); ++k)
        sum += w[k] * c[line[k]];
    return sum;
}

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
        int x = 0;
#if GP_SSE2
        // Four neighbours on one line direction read four adjacent pixels at every tap: one load per tap. Each lane
        // sums its taps in the same order as the single-pixel loop, so the results are the same floats.
        for (; x + 4 <= in.cols; x += 4) {
            if (!(m[x] | m[x + 1] | m[x + 2] | m[x + 3]))
                continue;
            if (b[x] != b[x + 1] || b[x] != b[x + 2] || b[x] != b[x + 3]) {
                for (int i = x; i < x + 4; ++i)
                    if (m[i])
                        o[i] = lineSum(linear[b[i]], weightsFor(y, i), centre + i);
                continue;
            }
            const std::vector<int>& line = linear[b[x]];
            const float* w0 = weightsFor(y, x);
            const float* w1 = weightsFor(y, x + 1);
            const float* w2 = weightsFor(y, x + 2);
            const float* w3 = weightsFor(y, x + 3);
            const float* c = centre + x;
            __m128 sum = _mm_setzero_ps();
            if (w0 == w1 && w0 == w2 && w0 == w3) {
                for (std::size_t k = 0; k < line.size(); ++k)
                    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w0[k]), _mm_loadu_ps(c + line[k])));
            } else {
                for (std::size_t k = 0; k < line.size(); ++k)
                    sum =
                        _mm_add_ps(sum, _mm_mul_ps(_mm_setr_ps(w0[k], w1[k], w2[k], w3[k]), _mm_loadu_ps(c + line[k])));
            }
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, sum);
            for (int i = 0; i < 4; ++i)
                if (m[x + i])
                    o[x + i] = lanes[i];
        }
#endif
        for (; x < in.cols; ++x)
            if (m[x])
                o[x] = lineSum(linear[b[x]], weightsFor(y, x), centre + x);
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
        along.push_back(
            maths::exp(-0.5f * static_cast<float>(k * k) / static_cast<float>(p.alongSigma * p.alongSigma)));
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
            const double v =
                maths::exp(-0.5 * k * k / (sigma * sigma)) * maths::cos(2 * std::numbers::pi * k / periodBin);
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
