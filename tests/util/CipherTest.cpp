/*
 * Tests a single-byte character table and the cipher built on it, which adds a key character's
 * code to each text character, modulo 256. The cipher can yield any code, so the table must map
 * all 256 to distinct characters, or stored text could not be decrypted. Fixed results come first,
 * then edge inputs and a round trip over every code.
 */
#include "util/Cipher.h"
#include "util/Ansi.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace gp::mdlUTILS;

namespace {

QString allCodes()
{
    QString text;
    for (int c = 0; c < 256; ++c)
        text.append(gp::ansi::charOf(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

TEST(Ansi, EveryCodeMapsToOneCharacterAndBack)
{
    QSet<QChar> seen;
    for (int c = 0; c < 256; ++c) {
        const QChar ch = gp::ansi::charOf(static_cast<unsigned char>(c));
        EXPECT_EQ(gp::ansi::codeOf(ch), c) << c;
        seen.insert(ch);
    }
    // Fewer than 256 would mean that two codes share a character.
    EXPECT_EQ(seen.size(), 256);
    EXPECT_EQ(gp::ansi::charOf(0x80), QChar(0x20AC));
    // Codes without a character of their own map to the control character of the same number, so
    // no byte is lost.
    EXPECT_EQ(gp::ansi::charOf(0x81), QChar(0x0081));
    EXPECT_EQ(gp::ansi::charOf(0x9D), QChar(0x009D));
    EXPECT_EQ(gp::ansi::charOf(0x9F), QChar(0x0178));
    EXPECT_EQ(gp::ansi::decode(gp::ansi::encode(allCodes())), allCodes());
    // Outside the code page: '?' as the ANSI conversion gives.
    EXPECT_EQ(gp::ansi::codeOf(QChar(0x4E2D)), '?');
    EXPECT_FALSE(gp::ansi::isAnsi(QStringLiteral("a\u4E2D")));
}

TEST(Cipher, KnownVectors)
{
    // First text character uses the second key character: 'a'(97) + 'O'(79) = 176.
    const QString one = encryptText(QStringLiteral("a"), QStringLiteral("lorikan"));
    // Guards the at(0) below.
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(gp::ansi::codeOf(one.at(0)), 176);

    // Key characters in the order 2..7, 1, 2 (O R I K A N L O); 0x8F is one of the undefined codes.
    const QString stored = encryptText(QStringLiteral("ABCDEFGH"), QStringLiteral("lorikan"));
    // 'A' 65 + 'O' 79 = 144 = 0x90; the seventh, 'G' 71, meets 'L' 76 and gives 147 = 0x93, and
    // 'H' 72 starts again at 'O' with 151 = 0x97.
    EXPECT_EQ(gp::ansi::encode(stored), QByteArray::fromHex("90948C8F86949397"));
    EXPECT_EQ(stored.at(3), QChar(0x008F));
    EXPECT_EQ(decryptText(stored, QStringLiteral("lorikan")), QStringLiteral("ABCDEFGH"));

    // Wrap-around both ways.
    const QString high = gp::ansi::decode(QByteArray("\xFF", 1));
    // 255 + 79 = 334, less 256 leaves 78. The decryption below goes the other way: 0 - 79 becomes
    // 177.
    EXPECT_EQ(gp::ansi::encode(encryptText(high, QStringLiteral("lorikan"))), QByteArray(1, char(255 + 79 - 256)));
    EXPECT_EQ(gp::ansi::encode(decryptText(QString(QChar(0)), QStringLiteral("lorikan"))),
              QByteArray(1, char(256 - 79)));
}

TEST(Cipher, EmptyKeyOrTextAndKeyCase)
{
    // With an empty key the text passes through unchanged in both directions.
    EXPECT_EQ(encryptText(QStringLiteral("secret"), QString()), QStringLiteral("secret"));
    EXPECT_EQ(decryptText(QStringLiteral("secret"), QString()), QStringLiteral("secret"));
    EXPECT_EQ(encryptText(QString(), QStringLiteral("lorikan")), QString());
    // The key's case does not matter because its capitals are used: 'o' counts as 79, not 111.
    EXPECT_EQ(encryptText(QStringLiteral("Budi123"), QStringLiteral("lorikan")),
              encryptText(QStringLiteral("Budi123"), QStringLiteral("LORIKAN")));
    EXPECT_EQ(decryptText(QStringLiteral("xyz"), QStringLiteral("lorikan")),
              decryptText(QStringLiteral("xyz"), QStringLiteral("LoRiKaN")));
}

TEST(Cipher, RoundTripOverAllCodes)
{
    // 256 + 253 = 509 characters. The second run starts at code 3, so with the longer keys each
    // repeated code meets a different key character than in the first run.
    const QString text = allCodes() + allCodes().mid(3); // lengths not a multiple of the key
    for (const QString& key : {QStringLiteral("lorikan"), QStringLiteral("k"), QStringLiteral("zz9")}) {
        const QString stored = encryptText(text, key);
        EXPECT_EQ(stored.size(), text.size());
        EXPECT_TRUE(gp::ansi::isAnsi(stored));
        EXPECT_EQ(decryptText(stored, key), text) << key.toStdString();
    }
}
