#include "util/Cipher.h"

#include "util/Ansi.h"

namespace gp::mdlUTILS {
namespace {

QString shift(const QString& text, const QString& key, int direction)
{
    // Character by character: a full Unicode upper-casing could change the key's length ("ß" -> "SS").
    QString upperKey = key;
    for (QChar& c : upperKey)
        c = c.toUpper();
    if (upperKey.isEmpty())
        return text;
    const qsizetype len = upperKey.size();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 1; i <= text.size(); ++i) {
        const int c = ansi::codeOf(text.at(i - 1));
        const int k = ansi::codeOf(upperKey.at(i % len));
        const int code = ((c + direction * k) % 256 + 256) % 256;
        out.append(ansi::charOf(static_cast<unsigned char>(code)));
    }
    return out;
}

} // namespace

QString encryptText(const QString& text, const QString& key)
{
    return shift(text, key, +1);
}

QString decryptText(const QString& text, const QString& key)
{
    return shift(text, key, -1);
}

} // namespace gp::mdlUTILS
