/*
 * Finds the parameter file's path for the platform and reads its first line, working on raw bytes
 * until the mark and line end are gone and only then decoding.
 */
#include "core/settings/BranchParameterFile.h"

#include "core/settings/SettingsError.h"
#include "util/Ansi.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace gp::settings {

QString branchParameterPath()
{
#ifdef Q_OS_WIN
    wchar_t folder[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return QString::fromWCharArray(folder, static_cast<qsizetype>(n)) + QStringLiteral("\\PARAMCAB.TXT");
#else
    return QStringLiteral("/etc/PARAMCAB.TXT");
#endif
}

bool branchParameterFileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QString readBranchParameterLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError(QStringLiteral("File not found: ") + path);
    // A parameter line is short; a bounded read keeps a wrong file (a device, a huge file) harmless.
    QByteArray line = file.readLine(64 * 1024);
    // A blank first line still holds its line feed, so it passes this test and is returned as
    // empty text.
    if (line.isEmpty())
        throw SettingsError(QStringLiteral("Input past end of file"));
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    // LF has to go before CR: "AB12\r\n" loses "\n", then "\r", leaving "AB12".
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    // Stateless makes a sequence cut off at the end of the line count as an error instead of being
    // held for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Qt's decode() does its work when converted to QString, so hasError() means something only
    // after this assignment.
    QString text = utf8.decode(line);
    if (utf8.hasError())
        text = ansi::decode(line);
    return text;
}

} // namespace gp::settings
