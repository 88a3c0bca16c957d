#include "fingerprint/engine/Support.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "fingerprint/engine/Angles.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/PerThread.h"

namespace gp::engine {

namespace {

// A pair's candidate minutia and how far it lies from the aligned probe minutia.
struct Residual {
    float x, y, dx, dy, dAngle;
};

// Per-thread buffers reused by every comparison, so the one-to-many search does not allocate.
struct SupportScratch {
    std::vector<Residual> residuals;     // where each pair's candidate minutia sits
    std::vector<std::uint8_t> supported; // whether another pair backs it
};

SupportScratch& scratch()
{
    return perThread<SupportScratch>([] {});
}

} // namespace

double supportedShare(const MatchModel& candidate, const MatcherParameters& p, const Pairs& pairs)
{
    const std::size_t n = pairs.probe.size();
    if (n == 0)
        return 0;
    SupportScratch& s = scratch();
    s.residuals.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const MatchMinutia& c = candidate.minutiae[pairs.candidate[k]];
        const std::uint8_t i = pairs.probe[k];
        // Brought within half a turn (from below two turns either way; cheaper than std::remainder). That leaves it
        // within the pairing's angle tolerance of zero, so two of these subtract without wrapping.
        float dAngle = c.angle - pairs.pa[i];
        dAngle = dAngle > kPi ? dAngle - 2 * kPi : dAngle;
        dAngle = dAngle > kPi ? dAngle - 2 * kPi : dAngle;
        dAngle = dAngle < -kPi ? dAngle + 2 * kPi : dAngle;
        dAngle = dAngle < -kPi ? dAngle + 2 * kPi : dAngle;
        s.residuals[k] = {c.x, c.y, c.x - pairs.px[i], c.y - pairs.py[i], dAngle};
    }
    const float reach = p.supportReach * p.supportReach, shift = p.supportShift * p.supportShift;
    // Support is mutual (every test gives the same answer with the two pairs swapped), so a pair that backs
    // another is counted without a search of its own, and a pair found unsupported backs nobody.
    s.supported.assign(n, 0);
    int supported = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (s.supported[k]) {
            ++supported;
            continue;
        }
        const Residual& a = s.residuals[k];
        const auto backs = [&](std::size_t j) {
            const Residual& b = s.residuals[j];
            const float x = a.x - b.x, y = a.y - b.y, dx = a.dx - b.dx, dy = a.dy - b.dy;
            return x * x + y * y <= reach && dx * dx + dy * dy <= shift &&
                   std::fabs(a.dAngle - b.dAngle) <= p.supportAngle;
        };
        std::size_t j = 0;
        while (j < k && !(s.supported[j] && backs(j)))
            ++j;
        if (j == k)
            for (j = k + 1; j < n && !backs(j);)
                ++j;
        if (j < n) {
            s.supported[j] = s.supported[k] = 1;
            ++supported;
        }
    }
    return static_cast<double>(supported) / static_cast<double>(n);
}

} // namespace gp::engine
