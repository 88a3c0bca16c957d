#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Skeleton.h"
#include "fingerprint/engine/Stages.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace gp::engine::stage {

namespace {

struct Path {
    std::vector<cv::Point> pixels; // from the ending, without the pixel it stopped at
    cv::Point stop;
    int stopCount = 2; // neighbours of the stop pixel: 1 another ending, 3 or more a fork, 2 still a line
};

bool isLine(int bits)
{
    return std::popcount(static_cast<unsigned>(bits)) == 2 && branchCount(bits) == 2;
}

// Follows the skeleton from an ending for at most maxLength pixels.
Path follow(const cv::Mat& skeleton, cv::Point ending, int maxLength)
{
    Path path;
    cv::Point previous = ending, current = ending;
    path.pixels.push_back(ending);
    {
        const int bits = neighbourBits(skeleton, ending.x, ending.y);
        const int i = std::countr_zero(static_cast<unsigned>(bits));
        current = ending + cv::Point(kDx[static_cast<std::size_t>(i)], kDy[static_cast<std::size_t>(i)]);
    }
    while (static_cast<int>(path.pixels.size()) < maxLength) {
        const int bits = neighbourBits(skeleton, current.x, current.y);
        if (!isLine(bits)) {
            path.stop = current;
            path.stopCount = std::popcount(static_cast<unsigned>(bits));
            return path;
        }
        cv::Point next = current;
        for (int i = 0; i < 8; ++i) {
            if (!(bits >> i & 1))
                continue;
            const cv::Point candidate(current.x + kDx[static_cast<std::size_t>(i)],
                                      current.y + kDy[static_cast<std::size_t>(i)]);
            if (candidate != previous) {
                next = candidate;
                break;
            }
        }
        path.pixels.push_back(current);
        previous = current;
        current = next;
    }
    path.stop = current;
    path.stopCount = 2;
    return path;
}

float isoAngle(cv::Point from, cv::Point to)
{
    float a = maths::atan2(static_cast<float>(from.y - to.y), static_cast<float>(to.x - from.x));
    if (a < 0)
        a += kTurn;
    return a;
}

std::vector<cv::Point> endings(const cv::Mat& skeleton)
{
    std::vector<cv::Point> out;
    for (int y = 1; y + 1 < skeleton.rows; ++y) {
        const std::uint8_t* row = skeleton.ptr<std::uint8_t>(y);
        for (int x = 1; x + 1 < skeleton.cols; ++x)
            if (row[x] && std::popcount(static_cast<unsigned>(neighbourBits(skeleton, x, y))) == 1)
                out.emplace_back(x, y);
    }
    return out;
}

} // namespace

void cleanSkeleton(cv::Mat& skeleton, const cv::Mat& period, const MinutiaeParameters& mp, const FilterParameters& p)
{
    // Spurs: a branch from an ending that meets a fork within a ridge period or so is a burr of the binarisation,
    // not a ridge. It goes from the skeleton, so that the fork it made is no minutia and the ridge it hangs on
    // runs on unbroken for the traces below.
    for (const cv::Point& e : endings(skeleton)) {
        if (!skeleton.at<std::uint8_t>(e) ||
            std::popcount(static_cast<unsigned>(neighbourBits(skeleton, e.x, e.y))) != 1)
            continue;
        const int length = static_cast<int>(std::lround(p.spurPeriods * period.at<float>(e)));
        const Path path = follow(skeleton, e, length);
        if (path.stopCount >= 3)
            for (const cv::Point& q : path.pixels)
                skeleton.at<std::uint8_t>(q) = 0;
    }
    // Breaks: two endings that face each other across a short gap, each in line with the other, are one ridge
    // interrupted by a crease or a dry spot. They are joined, nearest pairs first and each ending once, so that
    // the minutiae near the break trace the whole ridge.
    const std::vector<cv::Point> ends = endings(skeleton);
    std::vector<float> angle(ends.size());
    for (std::size_t i = 0; i < ends.size(); ++i)
        angle[i] = isoAngle(ends[i], follow(skeleton, ends[i], mp.traceLength).stop);
    struct Join {
        float d2;
        std::size_t a, b;
    };
    std::vector<Join> joins;
    const auto gap2 = static_cast<float>(p.gapDistance * p.gapDistance);
    const auto limit = static_cast<float>(p.gapAngle);
    for (std::size_t i = 0; i < ends.size(); ++i)
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            const auto dx = static_cast<float>(ends[j].x - ends[i].x), dy = static_cast<float>(ends[j].y - ends[i].y);
            const float d2 = dx * dx + dy * dy;
            if (d2 >= gap2)
                continue;
            const float across = maths::atan2(-dy, dx); // from i to j, counter-clockwise with y down
            if (angleGap(angle[i], angle[j] + kPi) < limit && angleGap(across, angle[i] + kPi) < limit &&
                angleGap(across + kPi, angle[j] + kPi) < limit)
                joins.push_back({d2, i, j});
        }
    std::stable_sort(joins.begin(), joins.end(), [](const Join& x, const Join& y) { return x.d2 < y.d2; });
    std::vector<bool> used(ends.size(), false);
    for (const Join& j : joins) {
        if (used[j.a] || used[j.b])
            continue;
        used[j.a] = used[j.b] = true;
        cv::line(skeleton, ends[j.a], ends[j.b], cv::Scalar(1), 1, cv::LINE_8);
    }
}

} // namespace gp::engine::stage
