#include "station/KeyGenerator.h"

#include <QRegularExpression>
#include <QSet>
#include <array>
#include <gtest/gtest.h>

using gp::mdlGENERATE::generateKey;

TEST(KeyGenerator, FormEndCodesAndLooseUniformity)
{
    constexpr int kKeys = 20000;
    const QRegularExpression form(QStringLiteral("^[a-z]{2}[0-9]{3}[A-Z]{5}$"));
    std::array<std::array<int, 128>, 10> perPosition{};
    QSet<QString> distinct;
    for (int n = 0; n < kKeys; ++n) {
        const QString key = generateKey();
        ASSERT_EQ(key.size(), 10);
        ASSERT_TRUE(form.match(key).hasMatch()) << key.toStdString();
        for (int i = 0; i < 10; ++i)
            ++perPosition[static_cast<std::size_t>(i)][key.at(i).unicode()];
        distinct.insert(key);
    }
    // Keys made back to back differ (a clock-seeded generator would repeat within one tick).
    EXPECT_GT(distinct.size(), kKeys - 5);

    struct Group {
        int from, to;
        char lower, upper;
    };
    for (const Group g : {Group{0, 2, 'a', 'z'}, Group{2, 5, '0', '9'}, Group{5, 10, 'A', 'Z'}}) {
        const int span = g.upper - g.lower + 1;
        for (auto pos = static_cast<std::size_t>(g.from); pos < static_cast<std::size_t>(g.to); ++pos) {
            EXPECT_GT(perPosition[pos][static_cast<unsigned char>(g.lower)], 0) << "position " << pos;
            EXPECT_GT(perPosition[pos][static_cast<unsigned char>(g.upper)], 0) << "position " << pos;
            // Each character within 25% of its expected share at every position (about 10 sigma).
            const double expected = double(kKeys) / span;
            for (std::size_t c = static_cast<unsigned char>(g.lower); c <= static_cast<unsigned char>(g.upper); ++c)
                EXPECT_NEAR(perPosition[pos][c], expected, expected * 0.25)
                    << "position " << pos << " char " << char(c);
        }
    }
}
