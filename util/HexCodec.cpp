#include "util/HexCodec.h"

namespace gp::mdlUTILS {
namespace {

int digitValue(char16_t u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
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
    for (qsizetype i = 0; i < len; i += 2) {
        int value = digitValue(digits[i].unicode());
        if (value < 0)
            return false;
        if (i + 1 < len) {
            const int low = digitValue(digits[i + 1].unicode());
            if (low < 0)
                return false;
            value = value * 16 + low;
        }
        to[i / 2] = static_cast<char>(value);
    }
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
