#include "util/HexCodec.h"

namespace gp::mdlUTILS {
namespace {

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Banker's rounding of len / 2, as the old run time's integer conversion did.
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
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        const auto v = static_cast<unsigned char>(b);
        out.append(QLatin1Char(digits[v >> 4]));
        out.append(QLatin1Char(digits[v & 0x0F]));
    }
    return out;
}

bool hexToBytes(const QString& hex, QByteArray& out)
{
    out.clear();
    for (const QChar c : hex) {
        if (digitValue(c) < 0)
            return false;
    }
    const qsizetype len = hex.size();
    out = QByteArray(halfRoundedEven(len) + 1, '\0');
    for (qsizetype i = 0; i < len; i += 2) {
        int value = digitValue(hex.at(i));
        if (i + 1 < len)
            value = value * 16 + digitValue(hex.at(i + 1));
        out[i / 2] = static_cast<char>(value);
    }
    return true;
}

QByteArray hexToBytes(const QString& hex)
{
    QByteArray out;
    hexToBytes(hex, out);
    return out;
}

} // namespace gp::mdlUTILS
