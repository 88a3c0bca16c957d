/*
 * Estimates the ridge direction at every pixel of a print and tabulates what other stages need
 * from directions. Squared gradients are averaged as doubled-angle vectors on a coarse grid,
 * interpolated back to pixels and turned into an angle and a bin. orientation() has to fill a
 * field before refineOrientation(), which adds new grid vectors to the stored ones, or flowGrid(),
 * which condenses the angles into coarse cells. The two estimating functions keep their
 * intermediate images in the shared buffers().
 */
#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/Maths.h"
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

namespace {

// The ridge flow averaged on the 4-px grid as doubled-angle vectors (a, b) = coherence * (cos 2t, sin 2t) of the
// gradient direction t.
void gridVectors(const cv::Mat& image, const OrientationParameters& p, cv::Mat& a, cv::Mat& b)
{
    Buffers& s = buffers();
    cv::Mat &smooth = s.smooth, &gx = s.gx, &gy = s.gy, &fullA = s.tensorA, &fullB = s.tensorB, &fullC = s.tensorC;
    cv::GaussianBlur(image, smooth, cv::Size(0, 0), p.gradientSmoothing);
    cv::Sobel(smooth, gx, CV_32F, 1, 0, 3);
    cv::Sobel(smooth, gy, CV_32F, 0, 1, 3);
    fullA.create(image.size(), CV_32F);
    fullB.create(image.size(), CV_32F);
    fullC.create(image.size(), CV_32F);
    for (int y = 0; y < gx.rows; ++y) {
        const float* dx = gx.ptr<float>(y);
        const float* dy = gy.ptr<float>(y);
        float* ta = fullA.ptr<float>(y);
        float* tb = fullB.ptr<float>(y);
        float* tc = fullC.ptr<float>(y);
        for (int x = 0; x < gx.cols; ++x) {
            const float xx = dx[x] * dx[x], yy = dy[x] * dy[x], xy = dx[x] * dy[x];
            // Squaring makes opposite gradients agree, so the two flanks of a ridge reinforce each
            // other instead of cancelling: (3, 4) and (-3, -4) both give (-7, 24) with energy 25.
            ta[x] = xx - yy;
            tb[x] = 2.0f * xy;
            tc[x] = xx + yy;
        }
    }

    // Rounded up, so a width of 10 px gives 3 cells; the resize then spreads them evenly over the
    // whole image.
    const cv::Size grid((image.cols + kFieldStep - 1) / kFieldStep, (image.rows + kFieldStep - 1) / kFieldStep);
    cv::Mat c;
    cv::resize(fullA, a, grid, 0, 0, cv::INTER_AREA);
    cv::resize(fullB, b, grid, 0, 0, cv::INTER_AREA);
    cv::resize(fullC, c, grid, 0, 0, cv::INTER_AREA);
    cv::Mat wa, wb, wc;
    // Sigmas are given in pixels but applied on the grid: 22 px becomes 5.5 cells.
    const double wideSigma = p.wideSmoothing / kFieldStep;
    // The wide averages have to be taken first, because the narrow blurs below overwrite a, b and
    // c in place.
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
            // The small term keeps flat areas finite: zero energy gives a zero vector, not a
            // division by zero.
            const float inv = 1.0f / (nc[x] + 1e-6f), wideInv = 1.0f / (mc[x] + 1e-6f);
            const float narrowA = na[x] * inv, narrowB = nb[x] * inv;
            // The weight is the narrow coherence as a share of the limit: 0.15 against 0.3 mixes
            // both scales equally, and from 0.3 up only the narrow one counts.
            const float w = std::min(1.0f, std::sqrt(narrowA * narrowA + narrowB * narrowB) / below);
            na[x] = w * narrowA + (1 - w) * ma[x] * wideInv;
            nb[x] = w * narrowB + (1 - w) * mb[x] * wideInv;
        }
    }
}

// Per-pixel ridge direction and its bin from the grid vectors.
void anglesFromGrid(const cv::Mat& a, const cv::Mat& b, int angleBins, OrientationField& field)
{
    Buffers& s = buffers();
    cv::Mat &ua = s.fieldA, &ub = s.fieldB, &doubled = s.doubled;
    // The output size comes from the coherence map, so that has to be set before this call.
    const cv::Size size = field.coherence.size();
    // Vectors are interpolated rather than angles, which would average wrongly where the direction
    // wraps from pi to 0.
    cv::resize(a, ua, size, 0, 0, cv::INTER_LINEAR);
    cv::resize(b, ub, size, 0, 0, cv::INTER_LINEAR);
    cv::phase(ua, ub, doubled); // gradient direction, doubled, [0, 2pi)
    // Ridges run across the gradient.
    field.angle.create(size, CV_32F);
    field.bin.create(size, CV_8U);
    for (int y = 0; y < doubled.rows; ++y) {
        const float* d = doubled.ptr<float>(y);
        float* out = field.angle.ptr<float>(y);
        std::uint8_t* bin = field.bin.ptr<std::uint8_t>(y);
        for (int x = 0; x < doubled.cols; ++x) {
            // Halving undoes the doubling and the quarter turn goes from gradient to ridge: 3pi/2
            // becomes 5pi/4, then pi/4 after the wrap into [0, pi).
            float angle = d[x] * 0.5f + kPi * 0.5f;
            if (angle >= kPi)
                angle -= kPi;
            out[x] = angle;
            // Rounds to the nearest bin, so bin i is centred on i * pi / angleBins. The modulo
            // folds the top half-bin onto 0: with 16 bins, 0.98 pi gives 16.18, hence bin 0.
            bin[x] = static_cast<std::uint8_t>(static_cast<int>(angle / kPi * static_cast<float>(angleBins) + 0.5f) %
                                               angleBins);
        }
    }
}

} // namespace

void orientation(const cv::Mat& normalised, const OrientationParameters& p, OrientationField& field)
{
    gridVectors(normalised, p, field.gridA, field.gridB);
    cv::Mat coherence;
    // The blended vectors are already divided by their energy, so their length is the coherence.
    cv::magnitude(field.gridA, field.gridB, coherence);
    cv::resize(coherence, field.coherence, normalised.size(), 0, 0, cv::INTER_LINEAR);
    anglesFromGrid(field.gridA, field.gridB, p.angleBins, field);
}

// Summing both fields lets the more coherent one dominate at each place. The sum goes into the
// buffers, so field.gridA, field.gridB and the coherence keep their first values and a repeated
// call does not accumulate. Both images must have the same size for the grids to add up.
void refineOrientation(const cv::Mat& enhanced, const OrientationParameters& p, OrientationField& field)
{
    Buffers& s = buffers();
    gridVectors(enhanced, p, s.refinedA, s.refinedB);
    s.refinedA += field.gridA;
    s.refinedB += field.gridB;
    anglesFromGrid(s.refinedA, s.refinedB, p.angleBins, field);
}

// Entry i follows the direction at the centre of bin i, or its perpendicular if normal is set.
// Each line holds 2 * radius + 1 offsets from -radius to radius, with (0, 0) at index radius.
// Rounding can repeat a pixel: at 45 degrees, k = 1 and k = 2 both give (1, 1).
LineOffsets lineOffsets(int bins, int radius, bool normal)
{
    LineOffsets offsets;
    offsets.byBin.resize(static_cast<std::size_t>(bins));
    for (int i = 0; i < bins; ++i) {
        double angle = std::numbers::pi * i / bins + (normal ? std::numbers::pi / 2 : 0.0);
        const double dx = maths::cos(angle), dy = maths::sin(angle);
        auto& line = offsets.byBin[static_cast<std::size_t>(i)];
        for (int k = -radius; k <= radius; ++k)
            line.emplace_back(static_cast<int>(maths::lround(k * dx)), static_cast<int>(maths::lround(k * dy)));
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
            t[static_cast<std::size_t>(i)] = {
                static_cast<float>(maths::cos(2.0 * std::numbers::pi * (i + 0.5) / 256.0)),
                static_cast<float>(maths::sin(2.0 * std::numbers::pi * (i + 0.5) / 256.0))};
        return t;
    }();
    constexpr float toStep = 256.0f / std::numbers::pi_v<float>;
    grid.cols = (mask.cols + c - 1) / c;
    grid.rows = (mask.rows + c - 1) / c;
    // Zero marks a cell without a direction; real steps are stored from 1 up.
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
                    // The clamp keeps the index inside the table should an angle just below pi
                    // round up to 256.
                    const auto step =
                        static_cast<std::size_t>(std::min(255, static_cast<int>(field.angle.at<float>(y, x) * toStep)));
                    sx += table[step].first;
                    sy += table[step].second;
                }
            // Cells less than half inside the mask stay 0, while exactly half is enough. Cells cut
            // off by the image edge are judged by the pixels they do have.
            if (inside * 2 < total)
                continue;
            // The halved angle lies in [-pi/2, pi/2], so negative ones move up by pi, which is the
            // same ridge direction.
            double angle = 0.5 * maths::atan2(sy, sx);
            if (angle < 0)
                angle += std::numbers::pi;
            // Steps are cut, not rounded: with 15 steps, pi/2 gives 7.5, hence step 7, stored as
            // 8. The clamp catches a tiny negative angle that becomes pi itself when shifted.
            const int step =
                std::min(static_cast<int>(angle / std::numbers::pi * FlowGrid::kSteps), FlowGrid::kSteps - 1);
            grid.cells[static_cast<std::size_t>(gy * grid.cols + gx)] = static_cast<std::uint8_t>(step + 1);
        }
    return grid;
}

} // namespace gp::engine::stage
