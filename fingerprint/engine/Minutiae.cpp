/*
 * Scans a ridge skeleton for pixels where a line ends or splits in three, and turns each into a
 * minutia with a position, type and direction. findMinutiae classifies a pixel by its neighbours,
 * then has trace walk each branch leaving it. Directions run from the pixel to where those walks
 * stopped, so they follow a stretch of ridge rather than a single step. The minutiae and
 * branchLengths grow together, so an index means the same minutia in both.
 */
#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Skeleton.h"
#include "fingerprint/engine/Stages.h"

#include <bit>
#include <cmath>

namespace gp::engine::stage {

namespace {

struct Branch {
    cv::Point end;
    int length = 0;
    bool hitMinutia = false; // stopped at another ending or fork, not by length
};

// Follows the skeleton from a minutia through its neighbour `first`.
Branch trace(const cv::Mat& skeleton, cv::Point origin, cv::Point first, int maxLength)
{
    Branch branch;
    cv::Point previous = origin, current = first;
    // The first neighbour already counts as one step from the origin.
    branch.length = 1;
    while (branch.length < maxLength) {
        const int bits = neighbourBits(skeleton, current.x, current.y);
        // A pixel in mid-ridge has exactly two set neighbours in two groups; anything else ends
        // the walk, with that pixel as the branch's end.
        if (std::popcount(static_cast<unsigned>(bits)) != 2 || branchCount(bits) != 2) {
            branch.hitMinutia = true;
            break;
        }
        cv::Point next = current;
        for (int i = 0; i < 8; ++i) {
            if (!(bits >> i & 1))
                continue;
            const cv::Point candidate(current.x + kDx[static_cast<std::size_t>(i)],
                                      current.y + kDy[static_cast<std::size_t>(i)]);
            if (candidate != previous && candidate != origin) {
                next = candidate;
                break;
            }
        }
        // Nothing lies ahead but the origin: the walk has gone round a small loop. It ends with
        // hitMinutia still false.
        if (next == current)
            break;
        previous = current;
        current = next;
        ++branch.length;
    }
    branch.end = current;
    return branch;
}

float isoAngle(cv::Point from, cv::Point to)
{
    // Counter-clockwise with y down: the image's y is negated.
    float a = maths::atan2(static_cast<float>(from.y - to.y), static_cast<float>(to.x - from.x));
    if (a < 0)
        a += kTurn;
    return a;
}

// The shorter way round between two angles within one turn: 350 and 10 degrees differ by 340, so
// the gap is 20.
float angleGap(float a, float b)
{
    float d = std::fabs(a - b);
    return std::min(d, kTurn - d);
}

} // namespace

std::vector<Minutia> findMinutiae(const cv::Mat& skeleton, const cv::Mat& edge, const MinutiaeParameters& p,
                                  std::vector<int>& branchLengths)
{
    std::vector<Minutia> found;
    branchLengths.clear();
    // The outermost rows and columns are left out, so each scanned pixel has all eight neighbours
    // inside the image.
    for (int y = 1; y + 1 < skeleton.rows; ++y) {
        const std::uint8_t* row = skeleton.ptr<std::uint8_t>(y);
        for (int x = 1; x + 1 < skeleton.cols; ++x) {
            if (!row[x] || edge.at<float>(y, x) < static_cast<float>(p.borderDistance))
                continue;
            const int bits = neighbourBits(skeleton, x, y);
            const int count = std::popcount(static_cast<unsigned>(bits));
            const int groups = branchCount(bits);
            const cv::Point origin(x, y);
            if (count == 1) {
                // The position of the only set bit is also the index of that neighbour's step in
                // kDx and kDy.
                const int i = std::countr_zero(static_cast<unsigned>(bits));
                const Branch b =
                    trace(skeleton, origin,
                          origin + cv::Point(kDx[static_cast<std::size_t>(i)], kDy[static_cast<std::size_t>(i)]),
                          p.traceLength);
                Minutia m;
                m.x = x;
                m.y = y;
                m.type = MinutiaType::Ending;
                m.angle = isoAngle(origin, b.end);
                found.push_back(m);
                // 1 << 20 marks a branch that met no other minutia, so it cannot pass for a short
                // one.
                branchLengths.push_back(b.hitMinutia ? b.length : 1 << 20);
            } else if (groups == 3 && count == 3) {
                Branch branches[3];
                int n = 0;
                for (int i = 0; i < 8 && n < 3; ++i)
                    if (bits >> i & 1)
                        branches[n++] = trace(
                            skeleton, origin,
                            origin + cv::Point(kDx[static_cast<std::size_t>(i)], kDy[static_cast<std::size_t>(i)]),
                            p.traceLength);
                float angles[3];
                int shortest = 1 << 20;
                for (int i = 0; i < 3; ++i) {
                    angles[i] = isoAngle(origin, branches[i].end);
                    if (branches[i].hitMinutia)
                        shortest = std::min(shortest, branches[i].length);
                }
                // The two branches closest in direction enclose the valley that ends at the fork; the minutia
                // points along it.
                int a = 0, b = 1;
                // Branches at 10, 50 and 200 degrees have gaps of 40, 170 and 150, so the first
                // two are chosen and the fork points to 30.
                float best = angleGap(angles[0], angles[1]);
                for (auto [i, j] : {std::pair{0, 2}, std::pair{1, 2}})
                    if (angleGap(angles[i], angles[j]) < best) {
                        best = angleGap(angles[i], angles[j]);
                        a = i;
                        b = j;
                    }
                // Summing unit vectors averages correctly across the wrap: 350 and 10 degrees give
                // 0, where a plain mean would give 180.
                const float sx = maths::cos(angles[a]) + maths::cos(angles[b]);
                const float sy = maths::sin(angles[a]) + maths::sin(angles[b]);
                float angle = maths::atan2(sy, sx);
                if (angle < 0)
                    angle += kTurn;
                Minutia m;
                m.x = x;
                m.y = y;
                m.type = MinutiaType::Bifurcation;
                m.angle = angle;
                found.push_back(m);
                branchLengths.push_back(shortest);
            }
        }
    }
    return found;
}

} // namespace gp::engine::stage
