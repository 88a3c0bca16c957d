#pragma once

// Internal: whether the hand-written SSE2 fast paths are built. Each one gives exactly the results of the plain C++
// beside it (the same float operations in the same order), so building with GATEPASS_SIMD=0 (the CMake option of
// that name) changes speed only; the golden score test holds both builds to the same numbers.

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

} // namespace gp::engine
