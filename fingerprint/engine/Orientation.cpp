#include "fingerprint/engine/Stages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

namespace gp::engine::stage {

namespace {
constexpr int kFieldStep = 4; // the field is averaged on a 4-px grid, then interpolated back
}

OrientationField orientation(const cv::Mat& normalised, const OrientationParameters& p)
{
    cv::Mat smooth, gx, gy;
    cv::GaussianBlur(normalised, smooth, cv::Size(0, 0), p.gradientSmoothing);
    cv::Sobel(smooth, gx, CV_32F, 1, 0, 3);
    cv::Sobel(smooth, gy, CV_32F, 0, 1, 3);
    const cv::Mat gxx = gx.mul(gx), gyy = gy.mul(gy), gxy = gx.mul(gy);

    const cv::Size grid((normalised.cols + kFieldStep - 1) / kFieldStep,
                        (normalised.rows + kFieldStep - 1) / kFieldStep);
    cv::Mat a, b, c;
    cv::resize(gxx - gyy, a, grid, 0, 0, cv::INTER_AREA);
    cv::resize(2.0 * gxy, b, grid, 0, 0, cv::INTER_AREA);
    cv::resize(gxx + gyy, c, grid, 0, 0, cv::INTER_AREA);
    cv::Mat wa, wb, wc;
    const double wideSigma = p.wideSmoothing / kFieldStep;
    cv::GaussianBlur(a, wa, cv::Size(0, 0), wideSigma);
    cv::GaussianBlur(b, wb, cv::Size(0, 0), wideSigma);
    cv::GaussianBlur(c, wc, cv::Size(0, 0), wideSigma);
    const double sigma = p.fieldSmoothing / kFieldStep;
    cv::GaussianBlur(a, a, cv::Size(0, 0), sigma);
    cv::GaussianBlur(b, b, cv::Size(0, 0), sigma);
    cv::GaussianBlur(c, c, cv::Size(0, 0), sigma);

    // Where the flow is unclear at the normal scale (smudges, scars, dry patches) the wider average takes over,
    // gradually: both tensors are normalised by their energy, so (a, b) becomes the coherence-weighted direction
    // and its length the coherence of the blended field.
    const float below = static_cast<float>(p.wideBelowCoherence);
    for (int y = 0; y < a.rows; ++y) {
        float* na = a.ptr<float>(y);
        float* nb = b.ptr<float>(y);
        const float* nc = c.ptr<float>(y);
        const float* ma = wa.ptr<float>(y);
        const float* mb = wb.ptr<float>(y);
        const float* mc = wc.ptr<float>(y);
        for (int x = 0; x < a.cols; ++x) {
            const float inv = 1.0f / (nc[x] + 1e-6f), wideInv = 1.0f / (mc[x] + 1e-6f);
            const float narrowA = na[x] * inv, narrowB = nb[x] * inv;
            const float w = std::min(1.0f, std::sqrt(narrowA * narrowA + narrowB * narrowB) / below);
            na[x] = w * narrowA + (1 - w) * ma[x] * wideInv;
            nb[x] = w * narrowB + (1 - w) * mb[x] * wideInv;
        }
    }
    cv::Mat coherence;
    cv::magnitude(a, b, coherence);

    OrientationField field;
    cv::Mat ua, ub;
    cv::resize(a, ua, normalised.size(), 0, 0, cv::INTER_LINEAR);
    cv::resize(b, ub, normalised.size(), 0, 0, cv::INTER_LINEAR);
    cv::resize(coherence, field.coherence, normalised.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat doubled;
    cv::phase(ua, ub, doubled); // gradient direction, doubled, [0, 2pi)
    // Ridges run across the gradient.
    field.angle.create(normalised.size(), CV_32F);
    field.bin.create(normalised.size(), CV_8U);
    const float pi = std::numbers::pi_v<float>;
    for (int y = 0; y < doubled.rows; ++y) {
        const float* d = doubled.ptr<float>(y);
        float* out = field.angle.ptr<float>(y);
        std::uint8_t* bin = field.bin.ptr<std::uint8_t>(y);
        for (int x = 0; x < doubled.cols; ++x) {
            float angle = d[x] * 0.5f + pi * 0.5f;
            if (angle >= pi)
                angle -= pi;
            out[x] = angle;
            bin[x] = static_cast<std::uint8_t>(static_cast<int>(angle / pi * p.angleBins + 0.5f) % p.angleBins);
        }
    }
    return field;
}

LineOffsets lineOffsets(int bins, int radius, bool normal)
{
    LineOffsets offsets;
    offsets.byBin.resize(static_cast<std::size_t>(bins));
    for (int i = 0; i < bins; ++i) {
        double angle = std::numbers::pi * i / bins + (normal ? std::numbers::pi / 2 : 0.0);
        const double dx = std::cos(angle), dy = std::sin(angle);
        auto& line = offsets.byBin[static_cast<std::size_t>(i)];
        for (int k = -radius; k <= radius; ++k)
            line.emplace_back(static_cast<int>(std::lround(k * dx)), static_cast<int>(std::lround(k * dy)));
    }
    return offsets;
}

} // namespace gp::engine::stage

namespace gp::engine::stage {

FlowGrid flowGrid(const OrientationField& field, const cv::Mat& mask)
{
    FlowGrid grid;
    constexpr int c = FlowGrid::kCell;
    // Doubled-angle vectors from a table over 256 angle steps: the cells keep only 15 steps anyway.
    static const auto table = [] {
        std::array<std::pair<float, float>, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = {static_cast<float>(std::cos(2.0 * std::numbers::pi * (i + 0.5) / 256.0)),
                                              static_cast<float>(std::sin(2.0 * std::numbers::pi * (i + 0.5) / 256.0))};
        return t;
    }();
    constexpr float toStep = 256.0f / std::numbers::pi_v<float>;
    grid.cols = (mask.cols + c - 1) / c;
    grid.rows = (mask.rows + c - 1) / c;
    grid.cells.assign(static_cast<std::size_t>(grid.cols * grid.rows), 0);
    for (int gy = 0; gy < grid.rows; ++gy)
        for (int gx = 0; gx < grid.cols; ++gx) {
            double sx = 0, sy = 0;
            int inside = 0, total = 0;
            for (int y = gy * c; y < std::min((gy + 1) * c, mask.rows); ++y)
                for (int x = gx * c; x < std::min((gx + 1) * c, mask.cols); ++x) {
                    ++total;
                    if (!mask.at<std::uint8_t>(y, x))
                        continue;
                    ++inside;
                    const auto step =
                        static_cast<std::size_t>(std::min(255, static_cast<int>(field.angle.at<float>(y, x) * toStep)));
                    sx += table[step].first;
                    sy += table[step].second;
                }
            if (inside * 2 < total)
                continue;
            double angle = 0.5 * std::atan2(sy, sx);
            if (angle < 0)
                angle += std::numbers::pi;
            const int step =
                std::min(static_cast<int>(angle / std::numbers::pi * FlowGrid::kSteps), FlowGrid::kSteps - 1);
            grid.cells[static_cast<std::size_t>(gy * grid.cols + gx)] = static_cast<std::uint8_t>(step + 1);
        }
    return grid;
}

} // namespace gp::engine::stage
