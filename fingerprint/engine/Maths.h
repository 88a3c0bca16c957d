#pragma once

// Internal: the engine's transcendental functions, bit for bit the same on every platform. The C libraries' sin,
// atan2, exp and the rest differ in their last bits between vendors (glibc's and the Windows runtimes' do), and a
// finger enrolled at one station must score exactly the same at every other. These use only +, -, *, / and sqrt,
// whose results IEEE 754 fixes exactly, in an order fixed here (the engine is built with -ffp-contract=off, so no
// compiler fuses a multiply and an add), and exact steps (floor, fmod, scaling by powers of two). They are within a
// few units in the last place of double, so the float forms nearly always give the correctly rounded float.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace gp::engine::maths {

namespace detail {

// pi / 2 in three parts, the first two of 33 bits, so that k times either is exact for |k| < 2^20.
inline constexpr double kHalfPiHi = 0x1.921fb54400000p+0;
inline constexpr double kHalfPiMid = 0x1.0b4611a600000p-34;
inline constexpr double kHalfPiLo = 0x1.3198a2e037073p-69;
inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// ln 2 in two parts, the first of 42 bits, so that k times it is exact for |k| < 2^11.
inline constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
inline constexpr double kLn2Lo = 0x1.ef35793c76730p-45;
inline constexpr double kInvLn2 = 0x1.71547652b82fep+0;
inline constexpr double kLn10 = 0x1.26bb1bbb55516p+1;
inline constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
// pi and pi / 2 as doubles, and what they leave out.
inline constexpr double kPi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
inline constexpr double kHalfPi = 0x1.921fb54442d18p+0, kHalfPiRest = 0x1.1a62633145c07p-54;
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// sin and cos of r, |r| <= pi / 4: their Taylor series, to the first term below 1e-19.
inline double sinNear(double r)
{
    const double z = r * r;
    return r + r * z *
                   (-1.0 / 6 +
                    z * (1.0 / 120 +
                         z * (-1.0 / 5040 +
                              z * (1.0 / 362880 +
                                   z * (-1.0 / 39916800 +
                                        z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000 + z / 355687428096000)))))));
}

inline double cosNear(double r)
{
    const double z = r * r;
    return 1.0 -
           z * (0.5 - z * (1.0 / 24 -
                           z * (1.0 / 720 -
                                z * (1.0 / 40320 -
                                     z * (1.0 / 3628800 - z * (1.0 / 479001600 - z * (1.0 / 87178291200 -
                                                                                      z * (1.0 / 20922789888000 -
                                                                                           z / 6402373705728000))))))));
}

// x as k * pi / 2 + r, |r| <= pi / 4 (about): returns k mod 4. Angles of a million radians or more are first
// brought into one turn with fmod (exact, though by a turn that is not quite 2 pi: no angle the engine meets is
// that large). x must be finite.
inline unsigned quadrant(double x, double& r)
{
    if (!(std::fabs(x) < 0x1p20))
        x = std::fmod(x, 4 * kHalfPi);
    const double k = std::floor(x * kTwoOverPi + 0.5);
    r = ((x - k * kHalfPiHi) - k * kHalfPiMid) - k * kHalfPiLo;
    return static_cast<unsigned>(static_cast<std::int64_t>(k)) & 3u;
}

// 2^k for -1022 <= k <= 1023.
inline double twoTo(int k)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// atan(i / 16), i = 0..16.
inline constexpr double kAtanSixteenths[17] = {
    0x0.0p+0,
    0x1.ff55bb72cfdeap-5,
    0x1.fd5ba9aac2f6ep-4,
    0x1.7b97b4bce5b02p-3,
    0x1.f5b75f92c80ddp-3,
    0x1.362773707ebccp-2,
    0x1.6f61941e4def1p-2,
    0x1.a64eec3cc23fdp-2,
    0x1.dac670561bb4fp-2,
    0x1.0657e94db30d0p-1,
    0x1.1e00babdefeb4p-1,
    0x1.345f01cce37bbp-1,
    0x1.4978fa3269ee1p-1,
    0x1.5d58987169b18p-1,
    0x1.700a7c5784634p-1,
    0x1.819d0b7158a4dp-1,
    0x1.921fb54442d18p-1,
};

// atan(a) for 0 <= a <= 1: atan(c) + atan((a - c) / (1 + a c)), c the nearest sixteenth, where |u| <= 1/32 and
// the Taylor series of atan u reaches 1e-21 by the 13th power.
inline double atanUpToOne(double a)
{
    const double i = std::floor(a * 16.0 + 0.5);
    const double c = i * 0.0625;
    const double u = (a - c) / (1.0 + a * c);
    const double z = u * u;
    const double series =
        u + u * z * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z / 13)))));
    return kAtanSixteenths[static_cast<int>(i)] + series;
}

// The float forms' kernels: shorter series, to terms below 1e-11 (far under half a float's last place).
inline double sinNearForFloat(double r)
{
    const double z = r * r;
    return r + r * z * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800)))));
}

inline double cosNearForFloat(double r)
{
    const double z = r * r;
    return 1.0 - z * (0.5 - z * (1.0 / 24 - z * (1.0 / 720 - z * (1.0 / 40320 - z * (1.0 / 3628800 - z / 479001600)))));
}

} // namespace detail

inline void sincos(double x, double& s, double& c)
{
    if (!std::isfinite(x)) {
        s = c = detail::kNaN;
        return;
    }
    double r;
    const unsigned k = detail::quadrant(x, r);
    const double sr = detail::sinNear(r), cr = detail::cosNear(r);
    switch (k) {
    case 0:
        s = sr, c = cr;
        break;
    case 1:
        s = cr, c = -sr;
        break;
    case 2:
        s = -sr, c = -cr;
        break;
    default:
        s = -cr, c = sr;
        break;
    }
}

inline double sin(double x)
{
    double s, c;
    sincos(x, s, c);
    return s;
}

inline double cos(double x)
{
    double s, c;
    sincos(x, s, c);
    return c;
}

inline double exp(double x)
{
    if (x != x)
        return x;
    if (x > 709.78271289338397)
        return detail::kInfinity;
    if (x < -745.2)
        return 0.0;
    const double k = std::floor(x * detail::kInvLn2 + 0.5);
    const double r = (x - k * detail::kLn2Hi) - k * detail::kLn2Lo; // |r| <= ln 2 / 2
    // Taylor series to the 13th power (the next term is below 5e-18).
    const double e =
        1.0 +
        r * (1.0 +
             r * (1.0 / 2 +
                  r * (1.0 / 6 +
                       r * (1.0 / 24 +
                            r * (1.0 / 120 +
                                 r * (1.0 / 720 + r * (1.0 / 5040 + r * (1.0 / 40320 +
                                                                         r * (1.0 / 362880 +
                                                                              r * (1.0 / 3628800 +
                                                                                   r * (1.0 / 39916800 +
                                                                                        r * (1.0 / 479001600 +
                                                                                             r / 6227020800))))))))))));
    const int n = static_cast<int>(k);
    if (n > 1023)
        return e * detail::twoTo(1023) * detail::twoTo(n - 1023);
    if (n < -1022)
        return e * detail::twoTo(n + 53) * detail::twoTo(-53); // rounds once, into the subnormal range
    return e * detail::twoTo(n);
}

inline double log(double x)
{
    if (x != x)
        return x;
    if (x < 0)
        return detail::kNaN;
    if (x == 0)
        return -detail::kInfinity;
    if (x == detail::kInfinity)
        return x;
    int e = 0;
    if (x < std::numeric_limits<double>::min()) {
        x *= 0x1p54; // subnormal: made normal, exactly
        e = -54;
    }
    const auto bits = std::bit_cast<std::uint64_t>(x);
    e += static_cast<int>(bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull); // [1, 2)
    if (m > detail::kSqrt2) {
        m *= 0.5;
        ++e;
    }
    // log m = 2 atanh s, s = (m - 1) / (m + 1), |s| <= 0.172: its series to the 23rd power (next term below 1e-19).
    const double f = m - 1.0;
    const double s = f / (2.0 + f), z = s * s;
    const double series =
        z * (1.0 / 3 +
             z * (1.0 / 5 +
                  z * (1.0 / 7 +
                       z * (1.0 / 9 +
                            z * (1.0 / 11 +
                                 z * (1.0 / 13 +
                                      z * (1.0 / 15 + z * (1.0 / 17 + z * (1.0 / 19 + z * (1.0 / 21 + z / 23))))))))));
    const double logM = 2.0 * s + 2.0 * s * series;
    const double k = e;
    return k * detail::kLn2Hi + (logM + k * detail::kLn2Lo);
}

inline double log10(double x)
{
    return log(x) / detail::kLn10;
}

// x^y for x >= 0, and for integer y at any x. y = 0.5 is sqrt, and integer powers up to 64 are products (exact
// where the result is); otherwise exp(y log x), whose relative error grows with |y log x| (about 1e-16 times it).
inline double pow(double x, double y)
{
    if (y == 0 || x == 1)
        return 1.0;
    if (x != x || y != y)
        return detail::kNaN;
    const bool integer = std::floor(y) == y;
    if (integer && std::fabs(y) <= 64) {
        double result = 1.0, square = x;
        for (auto n = static_cast<unsigned>(std::fabs(y)); n != 0; n >>= 1) {
            if (n & 1)
                result *= square;
            square *= square;
        }
        return y < 0 ? 1.0 / result : result;
    }
    if (x < 0) {
        if (!integer)
            return detail::kNaN;
        const double magnitude = pow(-x, y);
        return std::fmod(y, 2.0) != 0 ? -magnitude : magnitude;
    }
    if (x == 0)
        return y > 0 ? 0.0 : detail::kInfinity;
    if (y == 0.5)
        return std::sqrt(x);
    return exp(y * log(x));
}

inline double atan(double x)
{
    if (x != x)
        return x;
    const double a = std::fabs(x);
    const double t =
        a <= 1 ? detail::atanUpToOne(a) : (detail::kHalfPi - detail::atanUpToOne(1.0 / a)) + detail::kHalfPiRest;
    return std::signbit(x) ? -t : t;
}

inline double atan2(double y, double x)
{
    if (x != x || y != y)
        return detail::kNaN;
    const double ay = std::fabs(y), ax = std::fabs(x);
    const bool left = std::signbit(x);
    double t;
    if (ay == 0)
        t = left ? detail::kPi : 0.0;
    else if (ax == 0)
        t = detail::kHalfPi;
    else if (ax == detail::kInfinity && ay == detail::kInfinity)
        t = left ? 3 * detail::kHalfPi / 2 : detail::kHalfPi / 2;
    else if (ax == detail::kInfinity)
        t = left ? detail::kPi : 0.0;
    else if (ay == detail::kInfinity)
        t = detail::kHalfPi;
    else {
        t = ay <= ax ? detail::atanUpToOne(ay / ax)
                     : (detail::kHalfPi - detail::atanUpToOne(ax / ay)) + detail::kHalfPiRest;
        if (left)
            t = (detail::kPi - t) + detail::kPiLo;
    }
    return std::signbit(y) ? -t : t;
}

// x rounded to the nearest integer, halfway cases away from zero, as std::lround (x finite and within long's range).
// The fraction a - floor(a) of a double is exact, so this is too. A runtime that rounds with floor(x + 0.5) takes
// 0.49999999999999994 to 1, and the Windows build's lround does: the engine rounds with this one instead.
inline long lround(double x)
{
    const double a = std::fabs(x);
    double r = std::floor(a);
    if (a - r >= 0.5)
        r += 1.0;
    return static_cast<long>(std::signbit(x) ? -r : r);
}

inline double hypot(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// The float forms: computed in double, rounded once.
inline void sincos(float x, float& s, float& c)
{
    if (!std::isfinite(x)) {
        s = c = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    double r;
    const unsigned k = detail::quadrant(static_cast<double>(x), r);
    const double sr = detail::sinNearForFloat(r), cr = detail::cosNearForFloat(r);
    const double sd = k == 0 ? sr : k == 1 ? cr : k == 2 ? -sr : -cr;
    const double cd = k == 0 ? cr : k == 1 ? -sr : k == 2 ? -cr : sr;
    s = static_cast<float>(sd);
    c = static_cast<float>(cd);
}
inline float sin(float x)
{
    float s, c;
    sincos(x, s, c);
    return s;
}
inline float cos(float x)
{
    float s, c;
    sincos(x, s, c);
    return c;
}
inline float exp(float x)
{
    if (x != x)
        return x;
    if (x > 89.0f)
        return std::numeric_limits<float>::infinity();
    if (x < -104.0f)
        return 0.0f;
    const double k = std::floor(static_cast<double>(x) * detail::kInvLn2 + 0.5);
    const double r = (static_cast<double>(x) - k * detail::kLn2Hi) - k * detail::kLn2Lo;
    const double e =
        1.0 +
        r * (1.0 +
             r * (1.0 / 2 +
                  r * (1.0 / 6 +
                       r * (1.0 / 24 +
                            r * (1.0 / 120 + r * (1.0 / 720 + r * (1.0 / 5040 + r * (1.0 / 40320 + r / 362880))))))));
    return static_cast<float>(e * detail::twoTo(static_cast<int>(k))); // within double's normal range
}
inline float atan2(float y, float x)
{
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float hypot(float x, float y)
{
    return static_cast<float>(hypot(static_cast<double>(x), static_cast<double>(y)));
}

} // namespace gp::engine::maths
