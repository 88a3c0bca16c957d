// The engine's own transcendental functions: close to the C library's everywhere the engine calls them, right at the
// edges of their domains, and pinned to the bit (the C library may differ between platforms; these may not).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "fingerprint/engine/Maths.h"

namespace gp::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// How many doubles lie between a and b.
std::uint64_t ulpsApart(double a, double b)
{
    const auto key = [](double v) {
        const auto bits = std::bit_cast<std::int64_t>(v);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t x = key(a), y = key(b);
    return x > y ? static_cast<std::uint64_t>(x - y) : static_cast<std::uint64_t>(y - x);
}

// Each function against the C library over the range the engine uses it in: within a few units in the last place,
// or an absolute 1e-16 where the result passes through zero.
TEST(Maths, AgreesWithTheCLibraryToAFewUnitsInTheLastPlace)
{
    struct Case {
        const char* name;
        double (*own)(double);
        double (*reference)(double);
        double from, to;
        std::uint64_t ulps;
    };
    const Case cases[] = {
        {"sin", [](double x) { return maths::sin(x); }, [](double x) { return std::sin(x); }, -40, 40, 2},
        {"cos", [](double x) { return maths::cos(x); }, [](double x) { return std::cos(x); }, -40, 40, 2},
        {"exp", [](double x) { return maths::exp(x); }, [](double x) { return std::exp(x); }, -700, 700, 4},
        {"log", [](double x) { return maths::log(x); }, [](double x) { return std::log(x); }, 1e-300, 1e300, 2},
        {"atan", [](double x) { return maths::atan(x); }, [](double x) { return std::atan(x); }, -50, 50, 4},
        {"log10", [](double x) { return maths::log10(x); }, [](double x) { return std::log10(x); }, 1e-3, 1e9, 3},
    };
    for (const Case& c : cases) {
        const int steps = 200000;
        for (int i = 0; i <= steps; ++i) {
            double x = c.from + (c.to - c.from) * i / steps;
            if (c.from > 0) // a logarithmic sweep over the positive range
                x = std::exp(std::log(c.from) + (std::log(c.to) - std::log(c.from)) * i / steps);
            const double own = c.own(x), reference = c.reference(x);
            if (std::fabs(own - reference) > 1e-16) {
                ASSERT_LE(ulpsApart(own, reference), c.ulps) << c.name << "(" << x << ") " << own << " " << reference;
            }
        }
    }
    for (int i = -300; i <= 300; ++i)
        for (int j = -300; j <= 300; ++j) {
            const double y = i * 0.37, x = j * 0.41;
            const double own = maths::atan2(y, x), reference = std::atan2(y, x);
            if (std::fabs(own - reference) > 1e-16) {
                ASSERT_LE(ulpsApart(own, reference), 4u) << "atan2(" << y << ", " << x << ")";
            }
            EXPECT_EQ(maths::hypot(static_cast<float>(x), static_cast<float>(y)),
                      std::hypot(static_cast<float>(x), static_cast<float>(y)));
        }
    // The float forms: the correctly rounded float, or the next one.
    const auto floatUlps = [](float a, float b) {
        return ulpsApart(static_cast<double>(a), static_cast<double>(b)) >> 29; // doubles between floats
    };
    for (int i = -100000; i <= 100000; ++i) {
        const float x = static_cast<float>(i) * 0.00037f;
        float s, c;
        maths::sincos(x, s, c);
        if (std::fabs(s - std::sin(x)) > 1e-8f) {
            ASSERT_LE(floatUlps(s, std::sin(x)), 1u) << "sin(" << x << ")";
        }
        if (std::fabs(c - std::cos(x)) > 1e-8f) {
            ASSERT_LE(floatUlps(c, std::cos(x)), 1u) << "cos(" << x << ")";
        }
        ASSERT_LE(floatUlps(maths::exp(x * 2.0f), std::exp(x * 2.0f)), 1u) << "exp(" << x * 2.0f << ")";
        ASSERT_LE(floatUlps(maths::atan2(x, 3.0f - x), std::atan2(x, 3.0f - x)), 1u) << "atan2(" << x << ")";
    }
    // pow's error grows with |y log x|, as exp(y log x)'s does.
    for (const double x : {1e-9, 0.01, 0.3, 0.5, 0.99, 1.0, 7.5})
        for (const double y : {0.5, 1.0, 2.0, 0.25, 3.7, -1.5}) {
            const double own = maths::pow(x, y), reference = std::pow(x, y);
            EXPECT_LE(std::fabs(own - reference), 4e-16 * std::max(1.0, std::fabs(y * std::log(x))) * reference)
                << "pow(" << x << ", " << y << ")";
        }
}

TEST(Maths, EdgesOfTheDomainsAreThoseOfTheCLibrary)
{
    EXPECT_EQ(maths::exp(0.0), 1.0);
    EXPECT_EQ(maths::exp(-kInf), 0.0);
    EXPECT_EQ(maths::exp(kInf), kInf);
    EXPECT_EQ(maths::exp(710.0), kInf);
    EXPECT_GT(maths::exp(-740.0), 0.0); // subnormal, not flushed
    EXPECT_EQ(maths::exp(-746.0), 0.0);
    EXPECT_EQ(maths::log(1.0), 0.0);
    EXPECT_EQ(maths::log(0.0), -kInf);
    EXPECT_EQ(maths::log(kInf), kInf);
    EXPECT_TRUE(std::isnan(maths::log(-1.0)));
    EXPECT_NEAR(maths::log(std::numeric_limits<double>::denorm_min()),
                std::log(std::numeric_limits<double>::denorm_min()), 1e-12);
    EXPECT_EQ(maths::pow(0.0, 0.5), 0.0);
    EXPECT_EQ(maths::pow(0.81, 0.5), 0.9);
    EXPECT_EQ(maths::pow(0.3, 1.0), 0.3);
    EXPECT_EQ(maths::pow(-2.0, 3.0), -8.0);
    EXPECT_EQ(maths::sin(0.0), 0.0);
    EXPECT_EQ(maths::cos(0.0), 1.0);
    EXPECT_TRUE(std::isnan(maths::sin(kInf)));
    EXPECT_NEAR(maths::sin(1e7), std::sin(1e7), 1e-6); // far turns: fmod first, close but not exact
    const double pi = std::acos(-1.0);
    EXPECT_EQ(maths::atan2(0.0, 0.0), 0.0);
    EXPECT_EQ(maths::atan2(0.0, -0.0), pi);
    EXPECT_EQ(maths::atan2(-0.0, -1.0), -pi);
    EXPECT_TRUE(std::signbit(maths::atan2(-0.0, 1.0)));
    EXPECT_EQ(maths::atan2(1.0, 0.0), pi / 2);
    EXPECT_EQ(maths::atan2(-1.0, 0.0), -pi / 2);
    EXPECT_EQ(maths::atan2(kInf, -kInf), 3 * pi / 4);
    EXPECT_EQ(maths::atan2(1.0, -kInf), pi);
    EXPECT_EQ(maths::atan(kInf), pi / 2);
    EXPECT_TRUE(std::isnan(maths::atan2(std::nan(""), 1.0)));
}

// Halfway cases away from zero, and the doubles just below a half down: sin(pi / 6) is 0.49999999999999994 in
// double, a step of the oriented filters' lines at 24 angles, which a runtime rounding with floor(x + 0.5) takes
// to 1.
TEST(Maths, LroundRoundsHalfwayAwayFromZeroAndNothingElseUp)
{
    const struct {
        double x;
        long rounded;
    } cases[] = {{0.0, 0},
                 {-0.0, 0},
                 {0.49999999999999994, 0},
                 {-0.49999999999999994, 0},
                 {0.5, 1},
                 {-0.5, -1},
                 {2.4999999999999996, 2},
                 {2.5, 3},
                 {-2.5, -3},
                 {3.5000000000000004, 4},
                 {1048575.5, 1048576},
                 {-1048576.49999999988, -1048576},
                 {maths::sin(std::acos(-1.0) / 6), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(maths::lround(c.x), c.rounded) << std::hexfloat << c.x;
}

// The very bits, whatever the platform's C library gives: a change here changes every score.
TEST(Maths, ResultsArePinnedToTheBit)
{
    std::uint64_t digest = 0xCBF29CE484222325ull;
    const auto add = [&](double v) {
        digest ^= std::bit_cast<std::uint64_t>(v);
        digest *= 0x100000001B3ull;
    };
    for (int i = -2000; i <= 2000; ++i) {
        const double x = i * 0.0123456789;
        add(maths::sin(x));
        add(maths::cos(x));
        add(maths::exp(x * 0.1));
        add(maths::log(std::fabs(x) + 1e-3));
        add(maths::atan(x));
        add(maths::atan2(x, 1.5 - x * 0.7));
        add(maths::pow(std::fabs(x), 0.37));
        add(maths::log10(std::fabs(x) + 1));
        float s, c;
        maths::sincos(static_cast<float>(x), s, c);
        add(s);
        add(c);
    }
    EXPECT_EQ(digest, 0x77a899ac0a885036ull) << "digest now 0x" << std::hex << digest << "ull";
}

} // namespace
} // namespace gp::engine
