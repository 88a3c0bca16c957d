#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "fingerprint/engine/Stages.h"

namespace gp::engine {
namespace {

// Circular ridges (period 9 px) around a point off the image's corner, buried in grain and pores.
cv::Mat noisyCircularRidges(int size, cv::Point2d centre, double grain, int pores, cv::RNG& rng)
{
    cv::Mat ridges(size, size, CV_32F);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            ridges.at<float>(y, x) = static_cast<float>(
                128 + 60 * std::cos(2 * std::numbers::pi * std::hypot(x - centre.x, y - centre.y) / 9.0));
    cv::Mat noise(size, size, CV_32F);
    rng.fill(noise, cv::RNG::NORMAL, 0, grain);
    ridges += noise;
    for (int k = 0; k < pores; ++k)
        cv::circle(ridges, {rng.uniform(0, size), rng.uniform(0, size)}, 2, cv::Scalar(rng.uniform(0, 2) ? 255 : 0),
                   -1);
    cv::Mat grey;
    ridges.convertTo(grey, CV_8U);
    return grey;
}

// Mean gap in degrees between the field and the true ridge direction (tangent to the circles), away from the
// image border and the centre.
double meanError(const stage::OrientationField& field, cv::Point2d centre, int border)
{
    double sum = 0;
    int count = 0;
    for (int y = border; y < field.angle.rows - border; ++y)
        for (int x = border; x < field.angle.cols - border; ++x) {
            if (std::hypot(x - centre.x, y - centre.y) < 30)
                continue;
            const double truth = std::atan2(y - centre.y, x - centre.x) + std::numbers::pi / 2;
            double gap = std::fmod(std::fabs(field.angle.at<float>(y, x) - truth), std::numbers::pi);
            sum += std::min(gap, std::numbers::pi - gap);
            ++count;
        }
    return sum / count * 180 / std::numbers::pi;
}

// The flow estimated again from the enhanced ridges must follow the true ridges more closely than the first
// estimate, which grain and pores pull off course.
TEST(Orientation, RefinedFlowFollowsNoisyRidgesMoreClosely)
{
    struct Case {
        double grain;
        int pores;
    };
    for (const Case c : {Case{80, 400}, Case{120, 1500}}) {
        cv::RNG rng(3);
        const cv::Point2d centre(40, 60);
        const int size = 256;
        const cv::Mat grey = noisyCircularRidges(size, centre, c.grain, c.pores, rng);
        const Parameters p;
        const cv::Mat mask(size, size, CV_8U, cv::Scalar(255));
        cv::Mat normalised, period, enhanced;
        stage::OrientationField field;
        stage::normalise(grey, NormalisationParameters{}, normalised);
        stage::orientation(normalised, p.orientation, field);
        stage::frequency(normalised, field, mask, p.frequency, period);
        stage::enhance(normalised, field, period, mask, p.enhancement, p.orientation.angleBins, enhanced);
        const double first = meanError(field, centre, 24);
        const cv::Mat coherence = field.coherence.clone();
        stage::refineOrientation(enhanced, p.orientation, field);
        const double refined = meanError(field, centre, 24);
        EXPECT_LT(refined, 0.85 * first) << "grain " << c.grain << ", pores " << c.pores << ": first " << first;
        EXPECT_EQ(cv::norm(coherence, field.coherence, cv::NORM_INF), 0.0);
    }
}

} // namespace
} // namespace gp::engine
