#pragma once

// Internal: where a comparison places the probe print on the candidate print.

#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Maths.h"

namespace gp::engine {

// Rotation, then shift.
struct Placement {
    float cosT, sinT, tx, ty, theta;
};

struct Alignment {
    float cosT = 1, sinT = 0, tx = 0, ty = 0, theta = 0;
    float ox = 0, oy = 0; // anchor in the probe, for the distance-dependent pairing tolerance
    void apply(float x, float y, float& outX, float& outY) const
    {
        outX = cosT * x - sinT * y + tx;
        outY = sinT * x + cosT * y + ty;
    }
    Placement placement() const { return {cosT, sinT, tx, ty, theta}; }
};

// The alignment that lays probe minutia p onto candidate minutia c, direction on direction.
inline Alignment alignOn(const MatchMinutia& p, const MatchMinutia& c)
{
    Alignment a;
    a.theta = c.angle - p.angle;
    maths::sincos(a.theta, a.sinT, a.cosT);
    a.tx = c.x - (a.cosT * p.x - a.sinT * p.y);
    a.ty = c.y - (a.sinT * p.x + a.cosT * p.y);
    a.ox = p.x;
    a.oy = p.y;
    return a;
}

} // namespace gp::engine
