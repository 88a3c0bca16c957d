#pragma once

// Internal: the key a neighbour edge is filed under, by its two relative angles and its length.

namespace gp::engine {

// Both relative angles in 16 steps, the length in 3-px steps. Finer than needed for filing the candidate's edges,
// so that a probe edge's tolerance box covers few keys' worth of non-matching edges.
struct EdgeKey {
    static constexpr int kAngleShift = 4;
    static constexpr int kAngleBins = 256 >> kAngleShift;
    static constexpr float kLengthStep = 3.0f;
    static constexpr int kLengthBins = 44; // longer edges share the last
    static constexpr int kCount = kAngleBins * kAngleBins * kLengthBins;
    static int of(float length, unsigned char relFrom, unsigned char relTo)
    {
        const int lengthBin = static_cast<int>(length / kLengthStep);
        return ((relFrom >> kAngleShift) * kAngleBins + (relTo >> kAngleShift)) * kLengthBins +
               (lengthBin < kLengthBins - 1 ? lengthBin : kLengthBins - 1);
    }
};

} // namespace gp::engine
