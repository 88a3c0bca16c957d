#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

#include "fingerprint/engine/Image.h"

namespace gp::engine {

enum class PatternClass { Arch, LeftLoop, RightLoop, Whorl };

// A synthetic master fingerprint: an orientation field with core/delta singularities and a ridge pattern grown
// from sparse noise (scattered dots) by iterative oriented filtering at a ridge period of about 9 px (500 dpi),
// with about as many minutiae per area as a real finger. Deterministic from (seed, finger): the same pair always
// gives the same pixels on every machine and run.
class SyntheticFinger
{
public:
    SyntheticFinger(std::uint64_t seed, int finger);

    PatternClass pattern() const { return m_pattern; }
    // The ideal ridge pattern, CV_32F in [-1, 1] (ridges positive).
    const cv::Mat& ridges() const { return m_ridges; }

    // One impression (1-based): rotation, translation, partial contact, elastic distortion, pressure/dryness and
    // noise, all drawn deterministically from (seed, finger, impression). 500 dpi, 8-bit grey, ridges dark.
    Image impression(int impression) const;

private:
    std::uint64_t m_seed;
    int m_finger;
    PatternClass m_pattern;
    cv::Mat m_ridges;
};

// Output size of impressions.
inline constexpr int kSyntheticWidth = 288;
inline constexpr int kSyntheticHeight = 384;

} // namespace gp::engine
