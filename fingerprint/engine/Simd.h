#pragma once

// Internal: whether the hand-written SSE2 fast paths are built. Each one gives exactly the results of the plain C++
// beside it (the same float operations in the same order), so building with GATEPASS_SIMD=0 (the CMake option of
// that name) changes speed only; the golden score test holds both builds to the same numbers.

#include <cstddef>
#include <cstdint>

#if !defined(GATEPASS_SIMD)
#define GATEPASS_SIMD 1
#endif

#if GATEPASS_SIMD && defined(__SSE2__)
#define GP_SSE2 1
#include <emmintrin.h>
#else
#define GP_SSE2 0
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace gp::engine {

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx")]] inline void zeroUpperVectors()
{
    _mm256_zeroupper();
}
#endif

// Code built for AVX that returns with the upper halves of the vector registers in use makes every later SSE
// instruction (the engine's fast paths and its plain float arithmetic alike) pay a transition penalty on many x86
// processors: at the station it slowed the search by a third. The engine's entry points clear them first, where the
// processor has AVX. Results do not change, only speed.
inline void clearUpperVectors()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpperVectors();
#endif
}

#if GP_SSE2
// The four lanes of v, none of them negative, as indices.
struct Lanes {
    std::size_t l0, l1, l2, l3;
};
inline Lanes lanesOf(__m128i v)
{
#if defined(__x86_64__) || defined(_M_X64)
    // Two lanes to a 64-bit move: fewer instructions than one extraction per lane.
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(v));
    const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
    return {static_cast<std::size_t>(low & 0xFFFFFFFF), static_cast<std::size_t>(low >> 32),
            static_cast<std::size_t>(high & 0xFFFFFFFF), static_cast<std::size_t>(high >> 32)};
#else
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return {lanes[0], lanes[1], lanes[2], lanes[3]};
#endif
}

#endif

} // namespace gp::engine
