#pragma once
// Windows-1252, the ANSI code page of the finance applications' database. Every one
// of the 256 codes maps to one character and back: the five codes Windows leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value,
// so any byte the cipher produces survives a trip through a QString.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace gp::ansi {

// Character for an ANSI code (0..255).
QChar charOf(unsigned char code);

// ANSI code of a character; a character outside the code page gives '?' (63), so text the
// finance applications read back holds only characters of their code page.
unsigned char codeOf(QChar c);

// True when every character of the text is one of the 256 ANSI characters.
bool isAnsi(const QString& text);

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

} // namespace gp::ansi
