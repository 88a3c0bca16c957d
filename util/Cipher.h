#pragma once
// The additive password cipher shared with the finance applications. Stored passwords
// (TBLUSER.password, FINGERAO.password) are in this form, so its behaviour is an external
// interface: each character is one ANSI byte, shifted by a byte of the upper-cased key.
// Callers take the key from gp::settings::cipherKey(), never from a literal.

#include <QString>

namespace gp::mdlUTILS {

// Character i (from 1) is combined with key character (i mod L) + 1: the first text
// character uses the second key character. An empty key returns the text unchanged.
QString encryptText(const QString& text, const QString& key);
QString decryptText(const QString& text, const QString& key);

} // namespace gp::mdlUTILS
