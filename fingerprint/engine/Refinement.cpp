/*
 * Fits one rotation and shift, without scaling, to the paired minutiae in closed form: one pass
 * finds both centroids, a second sums products of the offsets from them, and the angle comes from
 * those sums.
 */
#include "fingerprint/engine/Refinement.h"

#include <cmath>
#include <cstddef>

#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Maths.h"

namespace gp::engine {

Alignment refine(const MatchModel& candidate, const MatchModel& probe, const std::vector<std::uint8_t>& probePairs,
                 const std::vector<std::uint8_t>& candidatePairs)
{
    const std::size_t n = probePairs.size();
    float pcx = 0, pcy = 0, ccx = 0, ccy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        pcx += probe.minutiae[probePairs[i]].x;
        pcy += probe.minutiae[probePairs[i]].y;
        ccx += candidate.minutiae[candidatePairs[i]].x;
        ccy += candidate.minutiae[candidatePairs[i]].y;
    }
    // With no pairs this would be infinite and the centroids NaN.
    const float inv = 1.0f / static_cast<float>(n);
    pcx *= inv;
    pcy *= inv;
    ccx *= inv;
    ccy *= inv;
    float sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const MatchMinutia& a = probe.minutiae[probePairs[i]];
        const MatchMinutia& b = candidate.minutiae[candidatePairs[i]];
        const float ax = a.x - pcx, ay = a.y - pcy, bx = b.x - ccx, by = b.y - ccy;
        // Offsets (1, 0) in the probe and (0, 1) in the candidate add 0 here and 1 to sxy, giving
        // a quarter turn.
        sxx += ax * bx + ay * by;
        sxy += ax * by - ay * bx;
    }
    Alignment al;
    al.theta = maths::atan2(sxy, sxx);
    maths::sincos(al.theta, al.sinT, al.cosT);
    // The shift takes the rotated probe centroid onto the candidate's, so the angle must be
    // settled first.
    al.tx = ccx - (al.cosT * pcx - al.sinT * pcy);
    al.ty = ccy - (al.sinT * pcx + al.cosT * pcy);
    al.ox = pcx;
    al.oy = pcy;
    return al;
}

} // namespace gp::engine
