/*
 * Describes the surroundings of each minutia as sets of bits, in a frame turned to the minutia's
 * own direction, and finds the minutia pairs of two prints whose surroundings agree best. One part
 * of a descriptor records where neighbours lie and which way they point, the other the ridge flow
 * sampled on rings; each comes with a mask of what could be observed. Descriptors come from the
 * model or from a small per-thread cache, are compared by bit counts alone, and the best pairs are
 * appended to the caller's roots with zero votes.
 */
#include "fingerprint/engine/Descriptors.h"

#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/PerThread.h"
#include "fingerprint/engine/Roots.h"
#include "fingerprint/engine/Simd.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace gp::engine {

namespace {

// A flow value of zero means no flow is known at that point, which counts as off the print; a
// model without a flow grid falls back to its own inside test.
bool onPrint(const MatchModel& model, float x, float y)
{
    return model.flow.empty() ? model.inside(x, y) : model.flowAt(x, y) != 0;
}

// A neighbour in the frame of the described minutia: u along its direction, v across, angle relative to it.
struct Near {
    float u, v;
    float weight[LocalDescriptor::kDirections]; // how much it counts in each direction bin
};

// The cells of the minutia's disc that lie on the print.
std::uint64_t discCells(const MatchModel& model, const MatchMinutia& m, const MatcherParameters& p)
{
    constexpr int side = LocalDescriptor::kSide;
    const float radius = p.descriptorRadius, size = 2 * radius / side;
    const float c = maths::cos(m.angle), s = maths::sin(m.angle);
    // Cell centres run from half a cell inside -radius to half a cell inside +radius. Each cell is
    // one bit of a 64-bit word, so side * side may not exceed 64.
    const auto centre = [&](int g) { return (static_cast<float>(g) + 0.5f) * size - radius; };
    std::uint64_t cells = 0;
    for (int gy = 0; gy < side; ++gy)
        for (int gx = 0; gx < side; ++gx) {
            const float u = centre(gx), v = centre(gy);
            // Turns the cell centre from the minutia's frame back to print coordinates, the
            // inverse of the rotation in describe. Only the centre is tested, so the grid's
            // corners beyond the radius stay clear.
            if (u * u + v * v <= radius * radius && onPrint(model, m.x + c * u - s * v, m.y + s * u + c * v))
                cells |= std::uint64_t{1} << (gy * side + gx);
        }
    return cells;
}

// Spreads every neighbour over the cells around it with a Gaussian in distance, times its weight
// in each direction bin, then keeps one bit per cell and bin: whether the sum exceeds
// descriptorLevel. The bits are ORed in, so they must be clear on entry.
void describeNeighbours(const MatchModel& model, const MatchMinutia& m, const std::vector<Near>& near,
                        const MatcherParameters& p, LocalDescriptor& d)
{
    constexpr int side = LocalDescriptor::kSide, directions = LocalDescriptor::kDirections;
    const float radius = p.descriptorRadius, size = 2 * radius / side;
    const float spatial = -0.5f / (p.descriptorSigma * p.descriptorSigma);
    // At three sigma the Gaussian has fallen to exp(-4.5), about 0.011, so what lies beyond is
    // dropped.
    const float reach = 3 * p.descriptorSigma, reach2 = reach * reach;
    const auto centre = [&](int g) { return (static_cast<float>(g) + 0.5f) * size - radius; };
    // Has to come before the loops: they skip cells missing from this mask, so a neighbour bit is
    // set only in a cell that is on the print.
    d.cells = discCells(model, m, p);
    // Each neighbour visits only the cells within reach of it (a few of the disc's), in turn, so every cell sums
    // its neighbours in their order.
    float value[side * side][directions] = {};
    // First and last cell the reach touches along one axis, clamped to the grid. With radius 40,
    // cells of 10 and reach 15, a neighbour at 0 visits cells 2 to 5, whose centres run from -15
    // to 15.
    const auto first = [&](float at) {
        return std::max(0, static_cast<int>(std::floor((at - reach + radius) / size)));
    };
    const auto last = [&](float at) {
        return std::min(side - 1, static_cast<int>(std::floor((at + reach + radius) / size)));
    };
    for (const Near& n : near)
        for (int gy = first(n.v); gy <= last(n.v); ++gy)
            for (int gx = first(n.u); gx <= last(n.u); ++gx) {
                const int cell = gy * side + gx;
                if (!(d.cells >> cell & 1))
                    continue;
                const float du = n.u - centre(gx), dv = n.v - centre(gy);
                const float d2 = du * du + dv * dv;
                if (d2 > reach2)
                    continue;
                const float g = maths::exp(spatial * d2);
                for (int k = 0; k < directions; ++k)
                    value[cell][k] += g * n.weight[k];
            }
    for (int cell = 0; cell < side * side; ++cell)
        for (int k = 0; k < directions; ++k)
            if (value[cell][k] > p.descriptorLevel)
                d.neighbours[static_cast<std::size_t>(k)] |= std::uint64_t{1} << cell;
}

// Samples the ridge flow around the minutia, four bits each, sixteen samples to a word. A sample
// without flow leaves its valid bits clear, so the comparison ignores it instead of counting it as
// a difference.
void describeFlow(const MatchModel& model, const MatchMinutia& m, const MatcherParameters& p, LocalDescriptor& d)
{
    if (model.flow.empty())
        return;
    // Rings of 8, 12 and 12 samples, each ring turned half a step against the one inside it.
    constexpr int counts[3] = {8, 12, 12};
    static_assert(counts[0] + counts[1] + counts[2] == LocalDescriptor::kFlowSamples);
    const auto& radii = p.descriptorFlowRadii;
    const float c = maths::cos(m.angle), s = maths::sin(m.angle);
    int sample = 0;
    for (std::size_t ring = 0; ring < 3; ++ring)
        for (int k = 0; k < counts[ring]; ++k, ++sample) {
            const float phi =
                2 * kPi * (static_cast<float>(k) + 0.5f * static_cast<float>(ring)) / static_cast<float>(counts[ring]);
            const float u = radii[ring] * maths::cos(phi), v = radii[ring] * maths::sin(phi);
            const std::uint8_t f = model.flowAt(m.x + c * u - s * v, m.y + s * u + c * v);
            if (!f)
                continue;
            // Value f stands for the middle of step f - 1 of a half turn. Subtracting the
            // minutia's angle makes the sample independent of how the print is rotated, and the
            // next line wraps it into half a turn, since flow has no sense of direction.
            float rel = (static_cast<float>(f) - 0.5f) * kPi / FlowGrid::kSteps - m.angle;
            rel -= kPi * std::floor(rel / kPi);
            // The cap catches a remainder that rounds up to a full half turn, which would
            // otherwise give step 8.
            const int step = std::min(7, static_cast<int>(rel / kPi * 8));
            // A cyclic code in which the number of differing bits is the distance in steps: 0 to 4
            // give 0000, 0001, 0011, 0111, 1111, and 5 to 7 give 1110, 1100, 1000. Steps 7 and 0
            // differ by one bit, steps 2 and 6, at right angles, by all four.
            const unsigned code = step <= 4 ? (1u << step) - 1 : 0xFu & ~((1u << (step - 4)) - 1);
            const auto word = static_cast<std::size_t>(sample / 16);
            const int shift = 4 * (sample % 16);
            d.flow[word] |= std::uint64_t{code} << shift;
            d.flowValid[word] |= std::uint64_t{0xF} << shift;
        }
}

} // namespace

namespace {

LocalDescriptor describe(const MatchModel& model, std::size_t i, const MatcherParameters& p, std::vector<Near>& near)
{
    // A cell centre lies at most the radius away and takes in neighbours within three sigma of it,
    // so a minutia farther off could not contribute.
    const float reach = p.descriptorRadius + 3 * p.descriptorSigma;
    const float angular = -0.5f / (p.descriptorAngleSigma * p.descriptorAngleSigma);
    const MatchMinutia& m = model.minutiae[i];
    const float c = maths::cos(m.angle), s = maths::sin(m.angle);
    near.clear();
    for (std::size_t t = 0; t < model.minutiae.size(); ++t) {
        const MatchMinutia& n = model.minutiae[t];
        const float dx = n.x - m.x, dy = n.y - m.y;
        if (t == i || dx * dx + dy * dy > reach * reach)
            continue;
        float rel = n.angle - m.angle;
        rel -= 2 * kPi * std::floor(rel / (2 * kPi));
        Near& e = near.emplace_back();
        e.u = c * dx + s * dy;
        e.v = -s * dx + c * dy;
        // Each neighbour counts in all direction bins, by its gap to the bin's middle, so a small
        // change of angle shifts weight gradually instead of jumping from one bin to the next.
        for (int k = 0; k < LocalDescriptor::kDirections; ++k) {
            const float gap = angleGap(rel, (static_cast<float>(k) + 0.5f) * 2 * kPi / LocalDescriptor::kDirections);
            e.weight[k] = maths::exp(angular * gap * gap);
        }
    }
    LocalDescriptor d;
    describeNeighbours(model, m, near, p, d);
    describeFlow(model, m, p, d);
    return d;
}

} // namespace

std::vector<LocalDescriptor> buildDescriptors(const MatchModel& model, const MatcherParameters& p)
{
    std::vector<LocalDescriptor> out(model.minutiae.size());
    std::vector<Near> near;
    for (std::size_t i = 0; i < model.minutiae.size(); ++i)
        out[i] = describe(model, i, p, near);
    return out;
}

// The result refers either to the model's own list or to a slot of this thread, which a later call
// may overwrite. Slots are matched by serial alone, so p has to stay the same for a given model.
const std::vector<LocalDescriptor>& descriptorsOf(const MatchModel& model, const MatcherParameters& p)
{
    if (!model.descriptors.empty() || model.minutiae.empty())
        return model.descriptors;
    // Two slots, so that a comparison of two prints built without descriptors does not rebuild both every time.
    struct Slot {
        std::uint64_t serial = 0;
        std::vector<LocalDescriptor> descriptors;
    };
    auto& slots = perThread<std::array<Slot, 2>>([] {});
    thread_local std::size_t last = 0;
    for (std::size_t k = 0; k < slots.size(); ++k)
        if (slots[k].serial == model.serial) {
            last = k;
            return slots[k].descriptors;
        }
    // Replaces the slot not used last. The probe's list, fetched just before the candidate's,
    // therefore survives the candidate's rebuild, and both references stay good together.
    last = 1 - last;
    slots[last].serial = model.serial;
    slots[last].descriptors = buildDescriptors(model, p);
    return slots[last].descriptors;
}

namespace {

// Indices are bytes, as in Root, so a list may hold at most 256 minutiae.
struct Hit {
    float similarity;
    std::uint8_t probe, candidate;
};
constexpr int kMaxHits = 16;

// The `limit` best-agreeing pairs of the two lists (descriptor k of a list belongs to minutia k), best first; among
// equals the pair met first. Always inlined into the two entry points below, so that each gets its own code for the bit
// counts.
[[gnu::always_inline]] inline int bestAgreeingBody(const LocalDescriptor* a, std::size_t aCount,
                                                   const LocalDescriptor* b, std::size_t bCount, bool flow, int limit,
                                                   const MatcherParameters& p, Hit* best)
{
    // The limit must be at least 1, because a full list is judged by its last entry, best[kept -
    // 1].
    int kept = 0;
    const int minFlowBits = 4 * p.descriptorMinFlowSamples;
    for (std::size_t i = 0; i < aCount; ++i) {
        const LocalDescriptor& x = a[i];
        for (std::size_t j = 0; j < bCount; ++j) {
            const LocalDescriptor& y = b[j];
            // The flow part first: when even full neighbour agreement could not lift the pair into the best few,
            // the neighbour bits need not be counted.
            float flowPart = 0;
            if (flow) {
                const std::uint64_t c0 = x.flowValid[0] & y.flowValid[0], c1 = x.flowValid[1] & y.flowValid[1];
                const int bits = std::popcount(c0) + std::popcount(c1);
                if (bits < minFlowBits)
                    continue;
                const int steps =
                    std::popcount((x.flow[0] ^ y.flow[0]) & c0) + std::popcount((x.flow[1] ^ y.flow[1]) & c1);
                // Ranges from the full weight for identical flow down to 0 where every common
                // sample is at right angles. With 20 common samples, 80 bits, of which 20 differ,
                // it is 0.75 of the weight.
                flowPart = p.descriptorFlowWeight * (1.0f - static_cast<float>(steps) / static_cast<float>(bits));
                if (kept == limit && flowPart + 1.0f <= best[kept - 1].similarity)
                    continue;
            }
            // Only cells on the print in both views are compared, so a neighbour that one print
            // could not show does not count against the pair.
            const std::uint64_t common = x.cells & y.cells;
            if (std::popcount(common) < p.descriptorMinCells)
                continue;
            int differ = 0, total = 0;
            for (std::size_t k = 0; k < x.neighbours.size(); ++k) {
                const std::uint64_t u = x.neighbours[k] & common, v = y.neighbours[k] & common;
                differ += std::popcount(u ^ v);
                total += std::popcount(u) + std::popcount(v);
            }
            if (total < p.descriptorMinBits)
                continue;
            // The neighbour part equals twice the shared bits over the bits of both. With 10 and 8
            // bits set and 6 shared, 6 differ out of 18, which gives 0.67.
            const float similarity = 1.0f - static_cast<float>(differ) / static_cast<float>(total) + flowPart;
            if (kept == limit && similarity <= best[kept - 1].similarity)
                continue;
            // Insertion into the sorted list; when it is full, the last entry is overwritten. With
            // 0.9, 0.7, 0.5 kept and a limit of 3, a 0.8 pushes out 0.5 and lands second. The
            // strict comparison leaves an earlier equal pair ahead.
            int at = kept < limit ? kept++ : kept - 1;
            for (; at > 0 && best[at - 1].similarity < similarity; --at)
                best[at] = best[at - 1];
            best[at] = {similarity, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j)};
        }
    }
    return kept;
}

int bestAgreeingPortable(const LocalDescriptor* a, std::size_t aCount, const LocalDescriptor* b, std::size_t bCount,
                         bool flow, int limit, const MatcherParameters& p, Hit* best)
{
    return bestAgreeingBody(a, aCount, b, bCount, flow, limit, p, best);
}

#if GATEPASS_SIMD && defined(__x86_64__) && defined(__GNUC__)
#define GP_POPCNT_DISPATCH 1
// The same with the processor's bit-count instruction: the build targets plain x86-64, where std::popcount is a
// dozen instructions, and the search is mostly bit counts. Same counts, so the same pairs.
[[gnu::target("popcnt")]] int bestAgreeingPopcnt(const LocalDescriptor* a, std::size_t aCount, const LocalDescriptor* b,
                                                 std::size_t bCount, bool flow, int limit, const MatcherParameters& p,
                                                 Hit* best)
{
    return bestAgreeingBody(a, aCount, b, bCount, flow, limit, p, best);
}
#endif

int bestAgreeing(const LocalDescriptor* a, std::size_t aCount, const LocalDescriptor* b, std::size_t bCount, bool flow,
                 int limit, const MatcherParameters& p, Hit* best)
{
#ifdef GP_POPCNT_DISPATCH
    // Asked once per process. The popcnt variant may run only where the processor has the
    // instruction.
    static const bool hardware = __builtin_cpu_supports("popcnt");
    if (hardware)
        return bestAgreeingPopcnt(a, aCount, b, bCount, flow, limit, p, best);
#endif
    return bestAgreeingPortable(a, aCount, b, bCount, flow, limit, p, best);
}

void appendNew(const Hit* best, int kept, std::vector<Root>& roots)
{
    // Only the roots present on entry are searched: the hits cannot repeat among themselves, as
    // each index pair is met once. New roots go behind the old ones, which lets compare try just
    // those from the old size on.
    const auto voted = static_cast<std::ptrdiff_t>(roots.size());
    for (int k = 0; k < kept; ++k)
        if (std::none_of(roots.begin(), roots.begin() + voted,
                         [&](const Root& r) { return r.probe == best[k].probe && r.candidate == best[k].candidate; }))
            roots.push_back({0, best[k].probe, best[k].candidate});
}

} // namespace

void addDescriptorRoots(const MatchModel& candidate, const MatchModel& probe, const MatcherParameters& p,
                        std::vector<Root>& roots)
{
    if (p.descriptorRoots <= 0)
        return;
    const std::vector<LocalDescriptor>& probeDescriptors = descriptorsOf(probe, p);
    const std::vector<LocalDescriptor>& candidateDescriptors = descriptorsOf(candidate, p);
    Hit best[kMaxHits];
    // Flow is compared only when both prints have it; otherwise no pair would reach the minimum of
    // common samples, and the neighbour bits decide alone.
    const bool flow = !probe.flow.empty() && !candidate.flow.empty();
    const int kept = bestAgreeing(probeDescriptors.data(), probeDescriptors.size(), candidateDescriptors.data(),
                                  candidateDescriptors.size(), flow, std::min(p.descriptorRoots, kMaxHits), p, best);
    appendNew(best, kept, roots);
}

} // namespace gp::engine
