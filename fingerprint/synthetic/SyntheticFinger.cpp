#include "fingerprint/synthetic/SyntheticFinger.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Random.h"
#include "fingerprint/engine/Stages.h"

namespace gp::engine {

namespace {

constexpr int kMasterWidth = 360;
constexpr int kMasterHeight = 460;
constexpr int kGrowthIterations = 16;
constexpr int kFlowBins = 24;
constexpr int kSeedTries = 2000;

struct Singularities {
    std::vector<std::complex<double>> cores, deltas;
    double arch = 0; // strength of the arch bend when there are no singularities
    double tilt = 0; // the whole finger slightly turned
};

Singularities placeSingularities(PatternClass pattern, Random& rng)
{
    const double cx = kMasterWidth * rng.uniform(0.42, 0.58), cy = kMasterHeight * rng.uniform(0.36, 0.48);
    Singularities s;
    s.tilt = rng.uniform(-0.2, 0.2);
    switch (pattern) {
    case PatternClass::Arch:
        s.arch = rng.uniform(0.6, 1.2);
        break;
    case PatternClass::LeftLoop:
    case PatternClass::RightLoop: {
        const double side = pattern == PatternClass::LeftLoop ? 1.0 : -1.0;
        s.cores.emplace_back(cx, cy);
        s.deltas.emplace_back(cx + side * kMasterWidth * rng.uniform(0.2, 0.32),
                              cy + kMasterHeight * rng.uniform(0.22, 0.32));
        break;
    }
    case PatternClass::Whorl: {
        const double dx = rng.uniform(-12, 12), dy = rng.uniform(14, 26);
        s.cores.emplace_back(cx - dx, cy - dy);
        s.cores.emplace_back(cx + dx, cy + dy);
        const double dyDelta = kMasterHeight * rng.uniform(0.24, 0.32);
        s.deltas.emplace_back(cx - kMasterWidth * rng.uniform(0.28, 0.36), cy + dyDelta);
        s.deltas.emplace_back(cx + kMasterWidth * rng.uniform(0.28, 0.36), cy + dyDelta + rng.uniform(-15, 15));
        break;
    }
    }
    return s;
}

cv::Mat smoothField(cv::Size size, double scale, Random& rng);

// The argument of z, as std::arg gives it but the same on every platform.
double argument(std::complex<double> z)
{
    return maths::atan2(z.imag(), z.real());
}

// Ridge direction from the zero-pole model: half the argument around each core minus half around each delta
// (signs as seen with y pointing down the image).
stage::OrientationField flowField(const Singularities& s, Random& rng)
{
    stage::OrientationField field;
    field.angle.create(kMasterHeight, kMasterWidth, CV_32F);
    field.bin.create(kMasterHeight, kMasterWidth, CV_8U);
    field.coherence = cv::Mat::ones(kMasterHeight, kMasterWidth, CV_32F);
    const double wobble = rng.uniform(0.0, 0.15), phase = rng.uniform(0.0, 2 * std::numbers::pi);
    // Each finger's own slow bend of the flow (tenths of a radian over a few hundred pixels): the singularity model
    // alone gives every loop nearly the same field, so that prints of different fingers of one class share the
    // ridges, and the minutiae, that the field forces around the core and delta.
    const cv::Mat bend = smoothField(cv::Size(kMasterWidth, kMasterHeight), 160, rng) * rng.uniform(0.25, 0.5);
    for (int y = 0; y < kMasterHeight; ++y) {
        for (int x = 0; x < kMasterWidth; ++x) {
            const std::complex<double> z(x, y);
            double angle = s.tilt;
            for (const auto& d : s.deltas)
                angle -= 0.5 * argument(z - d);
            for (const auto& c : s.cores)
                angle += 0.5 * argument(z - c);
            if (s.cores.empty()) {
                const double u = (x - kMasterWidth / 2.0) / kMasterWidth, v = static_cast<double>(y) / kMasterHeight;
                angle = -maths::atan(s.arch * 2.5 * u * maths::exp(-3.0 * (v - 0.35) * (v - 0.35)) * (1.2 - v));
            }
            angle += wobble * maths::sin(phase + x * 0.013 + y * 0.009) + bend.at<float>(y, x);
            angle = std::fmod(angle, std::numbers::pi);
            if (angle < 0)
                angle += std::numbers::pi;
            field.angle.at<float>(y, x) = static_cast<float>(angle);
            field.bin.at<std::uint8_t>(y, x) =
                static_cast<std::uint8_t>(static_cast<int>(angle / std::numbers::pi * kFlowBins + 0.5) % kFlowBins);
        }
    }
    return field;
}

cv::Mat noiseImage(int rows, int cols, Random& rng)
{
    cv::Mat noise(rows, cols, CV_32F);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            noise.at<float>(y, x) = static_cast<float>(rng.normal());
    return noise;
}

// Smooth random field in [-1, 1]-ish, varying over about `scale` pixels.
cv::Mat smoothField(cv::Size size, double scale, Random& rng)
{
    const int gw = std::max(2, static_cast<int>(size.width / scale) + 2);
    const int gh = std::max(2, static_cast<int>(size.height / scale) + 2);
    cv::Mat coarse = noiseImage(gh, gw, rng);
    cv::Mat out;
    cv::resize(coarse, out, size, 0, 0, cv::INTER_CUBIC);
    return out;
}

// The start of the ridge growth: isolated dots of either polarity, at random places at least `spacing` apart.
// Each grows into a patch of parallel ridges; where two patches meet out of step a ridge ends or forks, so the
// spacing sets the minutia density. Noise everywhere would grow into a maze of short ridges with about twice the
// minutiae of a real finger, and dots on a regular grid would line the minutiae up. The minimum distance leaves
// no gap wider than growth covers in its rounds.
cv::Mat growthSeeds(double spacing, Random& rng)
{
    cv::Mat seeds = cv::Mat::zeros(kMasterHeight, kMasterWidth, CV_32F);
    std::vector<cv::Point2d> placed;
    for (int k = 0; k < kSeedTries; ++k) {
        const cv::Point2d p(rng.uniform(0, kMasterWidth), rng.uniform(0, kMasterHeight));
        bool free = true;
        for (const auto& q : placed)
            free = free && (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) >= spacing * spacing;
        if (!free)
            continue;
        placed.push_back(p);
        seeds.at<float>(static_cast<int>(p.y), static_cast<int>(p.x)) = rng.uniform() < 0.5 ? -1.0f : 1.0f;
    }
    return seeds;
}

} // namespace

SyntheticFinger::SyntheticFinger(std::uint64_t seed, int finger) : m_seed(seed), m_finger(finger)
{
    Random rng(seed, static_cast<std::uint64_t>(finger), 0x6D6173746572ull);
    const double draw = rng.uniform();
    m_pattern = draw < 0.12   ? PatternClass::Arch
                : draw < 0.44 ? PatternClass::LeftLoop
                : draw < 0.76 ? PatternClass::RightLoop
                              : PatternClass::Whorl;
    const Singularities singularities = placeSingularities(m_pattern, rng);
    const stage::OrientationField field = flowField(singularities, rng);

    // Ridge period about 9 px, varying across the finger as on real ones; ridges end or fork where it changes.
    cv::Mat period = smoothField(field.angle.size(), 120, rng) + rng.uniform(8.1, 9.3);
    EnhancementParameters growth;
    growth.alongRadius = 5;
    growth.alongSigma = 3.0;
    growth.acrossRadius = 6;
    growth.acrossSigmaFactor = 0.45;

    // Each round filters and amplifies, then clips: the grown patches saturate into ridges and spread into the
    // untouched (exactly zero) area. The gain comes from the grown part alone.
    cv::Mat ridges = growthSeeds(rng.uniform(48, 64), rng);
    cv::Mat grown, reach;
    const int reachRadius = growth.alongRadius + growth.acrossRadius;
    const cv::Mat reachKernel =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reachRadius + 1, 2 * reachRadius + 1));
    for (int i = 0; i < kGrowthIterations; ++i) {
        // Only pixels within the two passes' reach of the grown part can change; filtering the rest, which stays
        // exactly zero, would only cost time while the patches are small.
        cv::dilate(ridges != 0, reach, reachKernel);
        const cv::Mat filtered = stage::enhance(ridges, field, period, reach, growth, kFlowBins);
        cv::compare(cv::abs(filtered), 1e-6, grown, cv::CMP_GT);
        cv::Scalar mean, stddev;
        cv::meanStdDev(filtered, mean, stddev, grown);
        filtered.convertTo(ridges, CV_32F, 2.0 / std::max(stddev[0], 1e-6));
        cv::min(ridges, 1.0, ridges);
        cv::max(ridges, -1.0, ridges);
    }
    m_ridges = ridges;
}

Image SyntheticFinger::impression(int impression) const
{
    Random rng(m_seed, static_cast<std::uint64_t>(m_finger),
               std::uint64_t{0x696D7000} + static_cast<std::uint64_t>(impression));
    const double rotation = rng.uniform(-0.26, 0.26); // about +-15 degrees
    const double shiftX = rng.uniform(-22, 22), shiftY = rng.uniform(-22, 22);
    const double cosR = maths::cos(rotation), sinR = maths::sin(rotation);

    // Output pixel -> master pixel: rotate about the centres, shift, then bend with a smooth elastic field.
    const cv::Size outSize(kSyntheticWidth, kSyntheticHeight);
    cv::Mat distortX = smoothField(outSize, 90, rng) * rng.uniform(1.5, 4.0);
    cv::Mat distortY = smoothField(outSize, 90, rng) * rng.uniform(1.5, 4.0);
    cv::Mat mapX(outSize, CV_32F), mapY(outSize, CV_32F);
    const double ocx = kSyntheticWidth / 2.0, ocy = kSyntheticHeight / 2.0;
    const double mcx = kMasterWidth / 2.0, mcy = kMasterHeight / 2.0;
    for (int y = 0; y < outSize.height; ++y)
        for (int x = 0; x < outSize.width; ++x) {
            const double u = x - ocx, v = y - ocy;
            mapX.at<float>(y, x) = static_cast<float>(mcx + cosR * u - sinR * v + shiftX + distortX.at<float>(y, x));
            mapY.at<float>(y, x) = static_cast<float>(mcy + sinR * u + cosR * v + shiftY + distortY.at<float>(y, x));
        }
    cv::Mat ridges;
    cv::remap(m_ridges, ridges, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(-1));

    // Partial contact: an ellipse of fingertip skin with a soft edge, pressed off-centre.
    const double ax = kSyntheticWidth * rng.uniform(0.39, 0.51), ay = kSyntheticHeight * rng.uniform(0.39, 0.51);
    const double ex = ocx + rng.uniform(-25, 25), ey = ocy + rng.uniform(-25, 25);
    // Pressure shifts the ridge/valley balance (wet: thick ridges, dry: thin and broken ones).
    const double pressure = rng.uniform(-0.35, 0.35);
    const cv::Mat dryness = smoothField(outSize, 40, rng);
    const double dryAmount = rng.uniform(0.0, 0.5);
    const double noiseLevel = rng.uniform(6.0, 16.0);
    const double ridgeGrey = rng.uniform(40, 90), valleyGrey = rng.uniform(200, 235);

    Image image;
    image.dpi = 500;
    image.pixels.create(outSize, CV_8U);
    for (int y = 0; y < outSize.height; ++y)
        for (int x = 0; x < outSize.width; ++x) {
            const double dx = (x - ex) / ax, dy = (y - ey) / ay;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double contact = std::clamp((1.0 - r) * 8.0, 0.0, 1.0);
            const double local = ridges.at<float>(y, x) + pressure -
                                 dryAmount * std::max(0.0, static_cast<double>(dryness.at<float>(y, x)));
            const double ink = contact / (1.0 + maths::exp(-4.0 * local));
            const double grey = valleyGrey - ink * (valleyGrey - ridgeGrey) + noiseLevel * rng.normal();
            image.pixels.at<std::uint8_t>(y, x) = cv::saturate_cast<std::uint8_t>(grey);
        }
    cv::GaussianBlur(image.pixels, image.pixels, cv::Size(3, 3), 0.7);
    return image;
}

} // namespace gp::engine
