#pragma once

// Internal: a small deterministic generator. The standard distributions differ between library vendors, so the
// synthetic prints draw their numbers here to stay identical everywhere.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "fingerprint/engine/Maths.h"

namespace gp::engine {

class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    Random(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0) : m_state(mix(mix(mix(a) ^ b) ^ c)) {}

    std::uint64_t next()
    {
        m_state += 0x9E3779B97F4A7C15ull;
        return mix(m_state);
    }
    // [0, 1)
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double normal()
    {
        const double u = std::max(uniform(), 1e-300), v = uniform();
        return std::sqrt(-2.0 * maths::log(u)) * maths::cos(2.0 * std::numbers::pi * v);
    }

private:
    static std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t m_state;
};

} // namespace gp::engine
