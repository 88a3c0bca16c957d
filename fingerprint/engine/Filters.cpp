/*
 * Weeds false minutiae out of the raw list and grades the print as a whole. filterMinutiae marks
 * suspects by branch length and by comparing pairs, then drops the marked and the crowded ones,
 * caps the rest and gives them a confidence. assessQuality takes the filtered list, so a print
 * whose minutiae were mostly weeded out can still be refused for having too few.
 */
#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Stages.h"

#include <algorithm>
#include <cmath>

namespace gp::engine::stage {

namespace {

// Smallest angle between two directions, at most half a turn: 350 and 10 degrees differ by 340,
// which folds to 20.
float gap(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), kTurn);
    return std::min(d, kTurn - d);
}

float distance2(const Minutia& a, const Minutia& b)
{
    const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return dx * dx + dy * dy;
}

// Takes from.y - to.y because image y points down while angles run counter-clockwise: a point
// straight above gives +90 degrees.
float direction(const Minutia& from, const Minutia& to)
{
    return maths::atan2(static_cast<float>(from.y - to.y), static_cast<float>(to.x - from.x));
}

} // namespace

std::vector<Minutia> filterMinutiae(std::vector<Minutia> minutiae, const std::vector<int>& branchLengths,
                                    const cv::Mat& edge, const FilterParameters& p)
{
    const std::size_t n = minutiae.size();
    // Marked, not erased: a marked minutia still counts as a neighbour and can still condemn its
    // partner, so the result does not depend on the order of the pairs.
    std::vector<bool> drop(n, false);
    const float gap2 = static_cast<float>(p.gapDistance * p.gapDistance);
    const float bridge2 = static_cast<float>(p.bridgeDistance * p.bridgeDistance);
    const float cluster2 = static_cast<float>(p.clusterRadius * p.clusterRadius);
    std::vector<int> neighbours(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (branchLengths[i] < p.spurLength)
            drop[i] = true; // spur, short ridge or small island
        for (std::size_t j = i + 1; j < n; ++j) {
            const Minutia& a = minutiae[i];
            const Minutia& b = minutiae[j];
            const float d2 = distance2(a, b);
            if (d2 < cluster2) {
                ++neighbours[i];
                ++neighbours[j];
            }
            // With a's ridge running left (180 degrees) and b's running right (0), b turned by 180
            // matches a, and the direction from a to b, 0, matches a turned by 180.
            if (a.type == MinutiaType::Ending && b.type == MinutiaType::Ending && d2 < gap2) {
                // A broken ridge: the two ends face each other across the gap.
                if (gap(a.angle, b.angle + kPi) < p.gapAngle && gap(direction(a, b), a.angle + kPi) < p.gapAngle) {
                    drop[i] = drop[j] = true;
                }
            } else if (a.type == MinutiaType::Bifurcation && b.type == MinutiaType::Bifurcation && d2 < bridge2) {
                drop[i] = drop[j] = true; // a bridge between ridges or a small hole
            }
        }
    }
    std::vector<std::pair<float, Minutia>> kept;
    for (std::size_t i = 0; i < n; ++i)
        if (!drop[i] && neighbours[i] <= p.clusterMax)
            kept.emplace_back(edge.at<float>(minutiae[i].y, minutiae[i].x), minutiae[i]);
    // The deepest minutiae survive the cap; equal depths keep their incoming order.
    if (kept.size() > static_cast<std::size_t>(p.maxMinutiae)) {
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        kept.resize(static_cast<std::size_t>(p.maxMinutiae));
    }
    std::vector<Minutia> out;
    out.reserve(kept.size());
    for (const auto& [depth, m] : kept) {
        // A depth of 7.3 gives 14 and 50 or more gives 100; the floor is 1 because 0 means not
        // reported.
        Minutia copy = m;
        // Confidence grows with the distance from the edge of the print, where most false minutiae sit.
        copy.quality = static_cast<std::uint8_t>(std::clamp(static_cast<int>(depth * 2.0f), 1, 100));
        out.push_back(copy);
    }
    std::sort(out.begin(), out.end(),
              [](const Minutia& a, const Minutia& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return out;
}

Quality assessQuality(const cv::Mat& mask, const OrientationField& field, const std::vector<Minutia>& minutiae,
                      const QualityParameters& p)
{
    Quality q;
    const int area = cv::countNonZero(mask);
    q.foregroundPercent = static_cast<int>(100.0 * area / std::max(1, mask.rows * mask.cols));
    const double coherence = area > 0 ? cv::mean(field.coherence, mask)[0] : 0.0;
    // The full value needs three times the minimum area: coherence 0.5 on 1.5 times the minimum
    // gives 100 * 0.5 * 0.5 = 25.
    q.value =
        std::clamp(static_cast<int>(100.0 * coherence * std::min(1.0, area / (3.0 * p.minForegroundPixels))), 0, 100);
    q.poor = true;
    if (q.foregroundPercent < p.minForegroundPercent || area < p.minForegroundPixels)
        q.reason = "finger not on the reader or too small an area";
    else if (coherence < p.minCoherence)
        q.reason = "no clear ridge pattern";
    else if (static_cast<int>(minutiae.size()) < p.minMinutiae)
        q.reason = "too few minutiae";
    else
        q.poor = false;
    return q;
}

} // namespace gp::engine::stage
