#pragma once
// PARAMCAB.TXT: its first line names the branch and with it the settings store. The program
// reads only the fixed location; the path parameter exists so tests can use temporary files.

#include <QString>

namespace gp::settings {

// /etc/PARAMCAB.TXT on Linux, <system folder>\PARAMCAB.TXT on Windows.
QString branchParameterPath();

bool branchParameterFileExists(const QString& path);

// First line without its LF / CRLF end and without a UTF-8 byte-order mark. A line that is
// not valid UTF-8 is read as Windows-1252 (the code page of the files the Windows stations hold).
// Raises SettingsError when the file cannot be opened or is empty.
QString readBranchParameterLine(const QString& path);

} // namespace gp::settings
