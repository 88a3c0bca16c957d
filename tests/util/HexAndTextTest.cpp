/*
 * Holds the hex codec and the text helpers to their exact output, surprising parts included.
 * hexToBytes gives one element more than an even-length text has pairs, so a round trip returns
 * the data plus a zero byte. One form of it returns the bytes; the other reports bad text by its
 * result.
 */
#include "util/HexCodec.h"
#include "util/TextHelpers.h"

#include <gtest/gtest.h>

using namespace gp::mdlUTILS;

TEST(Hex, BytesToHexAndBackKeepsTheTrailingElement)
{
    // The explicit length is needed because the data starts with a zero byte, which would end a
    // plain literal.
    EXPECT_EQ(bytesToHex(QByteArray("\x00\x0A\xFF", 3)), QStringLiteral("000AFF"));
    EXPECT_EQ(bytesToHex(QByteArray()), QString());
    EXPECT_EQ(hexToBytes(QStringLiteral("000AFF")), QByteArray("\x00\x0A\xFF\x00", 4));
    EXPECT_EQ(hexToBytes(QStringLiteral("000aff")), QByteArray("\x00\x0A\xFF\x00", 4));
    EXPECT_EQ(hexToBytes(QString()), QByteArray(1, '\0'));

    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    const QByteArray back = hexToBytes(bytesToHex(all));
    // Guards the at(256) below.
    ASSERT_EQ(back.size(), 257);
    EXPECT_EQ(back.left(256), all);
    EXPECT_EQ(back.at(256), '\0');
}

TEST(Hex, MalformedTextNeverCrashes)
{
    // Odd length: size is round-half-even(len / 2) + 1, the lone last digit is a value of its own.
    struct Case {
        const char* hex;
        QByteArray bytes;
    };
    // The last row traced: 7 / 2 = 3.5 rounds to 4, so there are five elements, AB, CD, EF, the
    // lone digit as 0A, and one left at zero.
    const Case cases[] = {
        {"A", QByteArray("\x0A", 1)},             // n = round(0.5) = 0
        {"ABC", QByteArray("\xAB\x0C\x00", 3)},   // n = round(1.5) = 2
        {"ABCDE", QByteArray("\xAB\xCD\x0E", 3)}, // n = round(2.5) = 2: no room left for a trailing zero
        {"ABCDEFA", QByteArray("\xAB\xCD\xEF\x0A\x00", 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexToBytes(QString::fromLatin1(c.hex)), c.bytes) << c.hex;

    // Filled beforehand, so that the empty check proves a failed call clears it.
    QByteArray out("keep");
    EXPECT_FALSE(hexToBytes(QStringLiteral("0G"), out));
    EXPECT_TRUE(out.isEmpty());
    // Blanks and signs are refused as well, not skipped or read as part of a number.
    EXPECT_FALSE(hexToBytes(QStringLiteral("12 34"), out));
    EXPECT_FALSE(hexToBytes(QStringLiteral("-1"), out));
    EXPECT_TRUE(hexToBytes(QStringLiteral("00"), out));
    EXPECT_EQ(out, QByteArray(2, '\0'));
}

TEST(Text, LevelNames)
{
    const QStringList names = {"ADMIN", "REGIONAL", "MANAGER", "SUPERVISOR", "STAFF"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(levelName(i), names.at(i));
    // A number outside 0 to 4 gives an empty name, not an error.
    EXPECT_EQ(levelName(5), QString());
    EXPECT_EQ(levelName(255), QString());
    EXPECT_EQ(levelName(-1), QString());
}

TEST(Text, Quote2MSSQL)
{
    struct Case {
        QString in;
        QString out;
    };
    // Each quote becomes a CHAR(39) term joined by +, and the text between quotes becomes a
    // literal. Empty pieces beside a quote are dropped; only a wholly empty text yields ''. The
    // blanks around the terms are part of the expected result.
    const Case cases[] = {
        {"", " '' "},
        {"abc", " 'abc' "},
        {"a'b", " 'a' +  CHAR(39)  + 'b' "},
        {"'", "  CHAR(39) "},
        {"''", "  CHAR(39)  +  CHAR(39) "},
        {"'''", "  CHAR(39)  +  CHAR(39)  +  CHAR(39) "},
        {"O'", " 'O' +  CHAR(39) "},
        {"'x", "  CHAR(39)  + 'x' "},
        {"d'Arc's", " 'd' +  CHAR(39)  + 'Arc' +  CHAR(39)  + 's' "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quote2MSSQL(c.in), c.out) << c.in.toStdString();
}

TEST(Text, GetNonNullReplacesOnlyNull)
{
    EXPECT_EQ(getNonNull(QVariant(), 7), QVariant(7));
    // A null that carries a type is still null, whereas the empty string and the zero below are
    // values and stay.
    EXPECT_EQ(getNonNull(QVariant(QMetaType::fromType<QString>()), QStringLiteral("x")), QVariant("x"));
    EXPECT_EQ(getNonNull(QStringLiteral(""), QStringLiteral("x")), QVariant(QStringLiteral("")));
    EXPECT_EQ(getNonNull(0, 5), QVariant(0));
    EXPECT_EQ(getNonNull(QStringLiteral("v"), QStringLiteral("x")), QVariant(QStringLiteral("v")));
}
