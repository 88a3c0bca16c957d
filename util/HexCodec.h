#pragma once
// Text form of fingerprint templates in TBLUSER.kodefinger and FINGERAO.fingerdata:
// upper-case hexadecimal digit pairs. The decoder adds one trailing zero byte, which stored
// templates and their readers expect.

#include <QByteArray>
#include <QString>

namespace gp::mdlUTILS {

// Two upper-case hex digits per byte.
QString bytesToHex(const QByteArray& bytes);

// Fills `out` with round-half-even(len / 2) + 1 elements: one per digit pair and a
// trailing 0. An odd length reads its last single digit as a number of its own, as the
// finance applications decode it ("ABC" -> AB 0C 00... see tests). Text with a character that is not a
// hexadecimal digit leaves `out` empty and returns false; nothing else fails.
bool hexToBytes(const QString& hex, QByteArray& out);

// Convenience form: the filled array, or an empty one for malformed text.
QByteArray hexToBytes(const QString& hex);

} // namespace gp::mdlUTILS
