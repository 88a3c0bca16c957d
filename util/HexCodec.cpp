#include "util/HexCodec.h"

#include <array>

namespace gp::mdlUTILS {
namespace {

// The value of each hexadecimal digit among the first 128 characters, -1 for every other character.
constexpr std::array<signed char, 128> kDigitValues = [] {
    std::array<signed char, 128> values{};
    for (int c = 0; c < 128; ++c)
        values[std::size_t(c)] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                                 : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                 : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                                                        : static_cast<signed char>(-1);
    return values;
}();

int digitValue(char16_t u)
{
    return u < 128 ? kDigitValues[u] : -1;
}

// Banker's rounding of len / 2: the decoded length the template text shared with the finance applications has.
qsizetype halfRoundedEven(qsizetype len)
{
    const qsizetype half = len / 2;
    if (len % 2 == 0)
        return half;
    return (half % 2 == 0) ? half : half + 1;
}

} // namespace

QString bytesToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

bool hexToBytes(const QString& hex, QByteArray& out)
{
    // The station decodes every stored template on each touch, so this runs over raw characters.
    out.clear();
    const qsizetype len = hex.size();
    const QChar* digits = hex.constData();
    QByteArray bytes(halfRoundedEven(len) + 1, '\0');
    char* to = bytes.data();
    // Whole pairs first, a bad digit noted and checked once at the end: a template is thousands of digits.
    int bad = 0;
    qsizetype i = 0;
    for (; i + 1 < len; i += 2) {
        const int high = digitValue(digits[i].unicode()), low = digitValue(digits[i + 1].unicode());
        bad |= high | low;
        to[i / 2] = static_cast<char>(high * 16 + low);
    }
    if (i < len) {
        const int single = digitValue(digits[i].unicode());
        bad |= single;
        to[i / 2] = static_cast<char>(single);
    }
    if (bad < 0)
        return false;
    out = std::move(bytes);
    return true;
}

QByteArray hexToBytes(const QString& hex)
{
    QByteArray out;
    hexToBytes(hex, out);
    return out;
}

} // namespace gp::mdlUTILS
