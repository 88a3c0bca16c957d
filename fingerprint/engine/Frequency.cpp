/*
 * Estimates the distance between ridges at each pixel and condenses it into a coarse grid.
 * frequency measures one period per block through blockPeriod, fills blocks without a reading from
 * their neighbours or a fallback, then interpolates up to pixel size, using a scratch map from the
 * shared buffers(). periodGrid samples the result where the flow grid has a direction, so it needs
 * the finished flow.
 */
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Stages.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace gp::engine::stage {

namespace {

// Ridge period from the grey profile across the ridges (the oriented-window "signature"): the mean spacing of its
// peaks, or 0 when the profile does not look like a ridge pattern.
float blockPeriod(const cv::Mat& img, cv::Point2f centre, float angle, const FrequencyParameters& p)
{
    // (tx, ty) runs along the ridges and (nx, ny) across them: each profile sample steps along n
    // and averages along t, which evens out noise on the ridge.
    const float tx = maths::cos(angle), ty = maths::sin(angle);
    const float nx = -ty, ny = tx;
    const int half = p.windowLength / 2;
    float profile[128];
    const int n = std::min(2 * half + 1, 128);
    for (int k = 0; k < n; ++k) {
        const float t = static_cast<float>(k - half);
        float sum = 0;
        int count = 0;
        for (int s = -p.blockSize / 2; s <= p.blockSize / 2; s += 2) {
            const int x = static_cast<int>(centre.x + t * nx + static_cast<float>(s) * tx + 0.5f);
            const int y = static_cast<int>(centre.y + t * ny + static_cast<float>(s) * ty + 0.5f);
            if (x < 0 || y < 0 || x >= img.cols || y >= img.rows)
                continue;
            sum += img.at<float>(y, x);
            ++count;
        }
        profile[k] = count ? sum / static_cast<float>(count) : 0.0f;
    }
    float smoothed[128];
    for (int k = 0; k < n; ++k) {
        const float l = profile[std::max(k - 1, 0)], r = profile[std::min(k + 1, n - 1)];
        smoothed[k] = 0.25f * l + 0.5f * profile[k] + 0.25f * r;
    }
    int first = -1, last = -1, peaks = 0;
    float lo = smoothed[0], hi = smoothed[0];
    for (int k = 0; k < n; ++k) {
        lo = std::min(lo, smoothed[k]);
        hi = std::max(hi, smoothed[k]);
    }
    if (hi - lo < 0.3f)
        return 0.0f;
    for (int k = 1; k + 1 < n; ++k) {
        // Strict on the left only, so a flat top such as 1, 3, 3, 1 counts once, at its left end.
        if (smoothed[k] > smoothed[k - 1] && smoothed[k] >= smoothed[k + 1]) {
            if (first < 0)
                first = k;
            last = k;
            ++peaks;
        }
    }
    if (peaks < 2)
        return 0.0f;
    // Peaks at 4, 13 and 22 give (22 - 4) / 2 = 9; requiring two peaks keeps the divisor above
    // zero.
    const float period = static_cast<float>(last - first) / static_cast<float>(peaks - 1);
    if (period < p.minPeriod || period > p.maxPeriod)
        return 0.0f;
    return period;
}

} // namespace

PeriodGrid periodGrid(const cv::Mat& period, const FlowGrid& flow)
{
    constexpr int c = PeriodGrid::kCell, step = PeriodGrid::kCell / FlowGrid::kCell;
    PeriodGrid grid;
    // Rounded up so that an odd last column or row of flow cells still gets a cell: 5 columns give
    // 3.
    grid.cols = (flow.cols + step - 1) / step;
    grid.rows = (flow.rows + step - 1) / step;
    grid.cells.assign(static_cast<std::size_t>(grid.cols * grid.rows), 0);
    for (int fy = 0; fy < flow.rows; ++fy)
        for (int fx = 0; fx < flow.cols; ++fx) {
            if (!flow.cells[static_cast<std::size_t>(fy * flow.cols + fx)])
                continue;
            const int gx = fx / step, gy = fy / step;
            std::uint8_t& cell = grid.cells[static_cast<std::size_t>(gy * grid.cols + gx)];
            // Already set through another of its flow cells; stored values start at 1, so zero
            // still means unset.
            if (cell)
                continue;
            const int x = std::min(gx * c + c / 2, period.cols - 1), y = std::min(gy * c + c / 2, period.rows - 1);
            // Rounded to tenths: 9.26 px gives 93, and periods past 25.5 px saturate at 255.
            cell = static_cast<std::uint8_t>(std::clamp(period.at<float>(y, x) * 10.0f + 0.5f, 1.0f, 255.0f));
        }
    return grid;
}

void frequency(const cv::Mat& normalised, const OrientationField& field, const cv::Mat& mask,
               const FrequencyParameters& p, cv::Mat& out)
{
    const int b = p.blockSize;
    const int bw = (normalised.cols + b - 1) / b, bh = (normalised.rows + b - 1) / b;
    cv::Mat periods = cv::Mat::zeros(bh, bw, CV_32F), weights = cv::Mat::zeros(bh, bw, CV_32F);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const int cx = std::min(bx * b + b / 2, normalised.cols - 1);
            const int cy = std::min(by * b + b / 2, normalised.rows - 1);
            if (!mask.at<std::uint8_t>(cy, cx))
                continue;
            const float period = blockPeriod(normalised, cv::Point2f(static_cast<float>(cx), static_cast<float>(cy)),
                                             field.angle.at<float>(cy, cx), p);
            if (period > 0) {
                periods.at<float>(by, bx) = period;
                weights.at<float>(by, bx) = 1.0f;
            }
        }
    }
    // Where too few blocks could be measured the default period serves; elsewhere gaps take their neighbours'.
    const double measured = cv::sum(weights)[0];
    double fallback = p.defaultPeriod;
    if (measured >= 4)
        fallback = std::clamp(cv::sum(periods)[0] / measured, p.minPeriod, p.maxPeriod);
    // Readings and their 0/1 weights are blurred alike, so their quotient is a mean over the
    // measured blocks nearby, and the zeros of unmeasured ones do not pull it down.
    cv::GaussianBlur(periods, periods, cv::Size(0, 0), p.smoothing);
    cv::GaussianBlur(weights, weights, cv::Size(0, 0), p.smoothing);
    cv::Mat blockMap(bh, bw, CV_32F);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const float w = weights.at<float>(y, x);
            const float value = w > 0.05f ? periods.at<float>(y, x) / w : static_cast<float>(fallback);
            // Weakly supported values lean towards the fallback: w = 0.7, value 10 and fallback 9
            // give (7 + 2.7) / 1 = 9.7, and w = 0 gives the fallback itself.
            blockMap.at<float>(y, x) = (w * value + 0.3f * static_cast<float>(fallback)) / (w + 0.3f);
        }
    cv::Mat& full = buffers().periodFull;
    // Scaled to whole blocks and then cropped; scaling straight to the image size would shift the
    // blocks when a side is not a multiple of b.
    cv::resize(blockMap, full, cv::Size(bw * b, bh * b), 0, 0, cv::INTER_LINEAR);
    full(cv::Rect(0, 0, normalised.cols, normalised.rows)).copyTo(out);
}

} // namespace gp::engine::stage
