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
