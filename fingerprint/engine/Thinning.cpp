/*
 * Thins a binary ridge image in place to narrow lines. Alternating Zhang-Suen passes peel the
 * edges until nothing changes or the iteration limit is reached, then a sequential sweep removes
 * leftover corners. Both look up a pixel's eight neighbours, packed into one byte, in tables built
 * once; branchCount gives other code the same group counts.
 */
#include "fingerprint/engine/Skeleton.h"
#include "fingerprint/engine/Stages.h"

#include <bit>

namespace gp::engine::stage {

namespace {

struct Tables {
    std::array<std::uint8_t, 256> branches{};
    std::array<std::array<bool, 256>, 2> zhangSuen{};

    Tables()
    {
        for (int bits = 0; bits < 256; ++bits) {
            // Groups: walk the ring; diagonal neighbours join the 4-neighbours next to them.
            bool seen[8] = {};
            int groups = 0;
            for (int start = 0; start < 8; ++start) {
                if (!(bits >> start & 1) || seen[start])
                    continue;
                ++groups;
                // Eight entries are enough, as a neighbour is marked seen when pushed and so
                // enters once.
                int stack[8], top = 0;
                stack[top++] = start;
                seen[start] = true;
                while (top) {
                    const int i = stack[--top];
                    for (int j = 0; j < 8; ++j) {
                        if (seen[j] || !(bits >> j & 1))
                            continue;
                        const auto from = static_cast<std::size_t>(i), to = static_cast<std::size_t>(j);
                        const int ddx = kDx[from] - kDx[to], ddy = kDy[from] - kDy[to];
                        // N and E touch diagonally and form one group even without NE between
                        // them; N and S form two.
                        if (ddx >= -1 && ddx <= 1 && ddy >= -1 && ddy <= 1) {
                            seen[j] = true;
                            stack[top++] = j;
                        }
                    }
                }
            }
            branches[static_cast<std::size_t>(bits)] = static_cast<std::uint8_t>(groups);

            auto p = [bits](int i) { return bits >> i & 1; }; // 0 N, 2 E, 4 S, 6 W
            const int count = std::popcount(static_cast<unsigned>(bits));
            int transitions = 0;
            // Counts background-to-ridge steps around the ring. N and E without NE give two, so
            // the passes keep such a corner although it is one group; the final sweep in thin()
            // deals with it.
            for (int i = 0; i < 8; ++i)
                transitions += !p(i) && p((i + 1) % 8);
            // Fewer than two neighbours would be a line end, more than six the inside of a ridge.
            const bool base = count >= 2 && count <= 6 && transitions == 1;
            // The first pass takes pixels open to the E or S, or to both N and W; the second
            // mirrors this, so ridges shrink evenly from both sides.
            zhangSuen[0][static_cast<std::size_t>(bits)] = base && !(p(0) && p(2) && p(4)) && !(p(2) && p(4) && p(6));
            zhangSuen[1][static_cast<std::size_t>(bits)] = base && !(p(0) && p(2) && p(6)) && !(p(0) && p(4) && p(6));
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

} // namespace

int branchCount(int bits)
{
    return tables().branches[static_cast<std::size_t>(bits)];
}

void thin(cv::Mat& binary, const ThinningParameters& p)
{
    const Tables& t = tables();
    // Clear the one-pixel frame so that neighbour reads never leave the image.
    binary.row(0).setTo(0);
    binary.row(binary.rows - 1).setTo(0);
    binary.col(0).setTo(0);
    binary.col(binary.cols - 1).setTo(0);

    std::vector<cv::Point>& candidates = buffers().candidates;
    std::vector<cv::Point>& removal = buffers().removal;
    candidates.clear();
    for (int y = 1; y + 1 < binary.rows; ++y)
        for (int x = 1; x + 1 < binary.cols; ++x)
            if (binary.at<std::uint8_t>(y, x))
                candidates.emplace_back(x, y);

    for (int iteration = 0; iteration < p.maxIterations; ++iteration) {
        bool changed = false;
        for (int sub = 0; sub < 2; ++sub) {
            removal.clear();
            for (const cv::Point& c : candidates)
                if (binary.at<std::uint8_t>(c) && t.zhangSuen[static_cast<std::size_t>(sub)][static_cast<std::size_t>(
                                                      neighbourBits(binary, c.x, c.y))])
                    removal.push_back(c);
            // Cleared only after all are judged, so the outcome of a pass does not depend on scan
            // order.
            for (const cv::Point& c : removal)
                binary.at<std::uint8_t>(c) = 0;
            changed |= !removal.empty();
        }
        std::erase_if(candidates, [&](const cv::Point& c) { return !binary.at<std::uint8_t>(c); });
        if (!changed)
            break;
    }
    // Staircase corners left by the parallel passes: drop, one at a time, every pixel that is neither an end nor
    // needed to keep its neighbours connected, so that line pixels have exactly two neighbours.
    for (const cv::Point& c : candidates) {
        if (!binary.at<std::uint8_t>(c))
            continue;
        const int bits = neighbourBits(binary, c.x, c.y);
        // 0x55 selects N, E, S and W. Removing a pixel with all four set would open a hole.
        const bool touchesBackground = (~bits & 0x55) != 0;
        if (std::popcount(static_cast<unsigned>(bits)) >= 2 && t.branches[static_cast<std::size_t>(bits)] == 1 &&
            touchesBackground)
            binary.at<std::uint8_t>(c) = 0;
    }
}

} // namespace gp::engine::stage
