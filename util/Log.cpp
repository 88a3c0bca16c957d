#include "util/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QSysInfo>

namespace gp::log {
namespace {

constexpr qint64 kRotateBytes = 1024 * 1024;
constexpr int kOldFiles = 3;

struct State {
    QMutex mutex;
    QString program = QStringLiteral("gatepass");
    QString station;
    QString folder;
    QtMessageHandler previous = nullptr;
    // Only a program that installed the log writes it: tests and tools that did not leave the user's file alone.
    bool enabled = false;
};

State& state()
{
    static State s;
    return s;
}

QString defaultFolder()
{
#ifdef Q_OS_WIN
    // %LOCALAPPDATA%\gatepass, beside the demo database: the user's own folder, not roamed.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/gatepass");
#else
    const QByteArray xdg = qgetenv("XDG_STATE_HOME");
    const QString base = xdg.startsWith('/') ? QString::fromLocal8Bit(xdg) : QDir::homePath() + "/.local/state";
    return base + QStringLiteral("/gatepass");
#endif
}

QString pathLocked(const State& s)
{
    return (s.folder.isEmpty() ? defaultFolder() : s.folder) + QStringLiteral("/gatepass.log");
}

void rotate(const QString& path)
{
    QFile::remove(path + QStringLiteral(".%1").arg(kOldFiles));
    for (int i = kOldFiles - 1; i >= 1; --i)
        QFile::rename(path + QStringLiteral(".%1").arg(i), path + QStringLiteral(".%1").arg(i + 1));
    QFile::rename(path, path + QStringLiteral(".1"));
}

// One physical line per event: a text with line breaks (a driver's message) is joined with " | ".
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    text.replace(u'\n', QStringLiteral(" | "));
    text.replace(u'\r', QStringLiteral(" | "));
    return text;
}

void writeLine(const QString& level, const QString& text, const QString& user)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.enabled)
        return;
    const QString path = pathLocked(s);
    QDir().mkpath(QFileInfo(path).path());
    if (QFileInfo(path).size() >= kRotateBytes)
        rotate(path);
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return; // a log that cannot be written never stops the station
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString line =
        QStringLiteral("%1 %2 %3@%4[%5] %6%7: %8\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                 s.station.isEmpty() ? QStringLiteral("-") : oneLine(s.station), s.program, QSysInfo::machineHostName())
            .arg(QCoreApplication::applicationPid())
            .arg(level, user.isEmpty() ? QString() : QStringLiteral(" user=") + oneLine(user), oneLine(text));
    file.write(line.toUtf8());
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* level = nullptr;
    switch (type) {
    case QtInfoMsg:
        level = "info";
        break;
    case QtWarningMsg:
        level = "warning";
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        level = "error";
        break;
    case QtDebugMsg:
        break;
    }
    if (level)
        writeLine(QLatin1String(level), message, QString());
    if (QtMessageHandler previous = state().previous)
        previous(type, context, message);
}

} // namespace

void install(const QString& program)
{
    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.program = program;
        s.enabled = true;
    }
    QtMessageHandler previous = qInstallMessageHandler(handler);
    if (previous != handler)
        s.previous = previous;
}

void stop()
{
    State& s = state();
    if (s.previous)
        qInstallMessageHandler(s.previous);
    QMutexLocker lock(&s.mutex);
    s.previous = nullptr;
    s.enabled = false;
}

void setStation(const QString& station)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.station = station;
}

void event(const QString& text, const QString& user)
{
    writeLine(QStringLiteral("event"), text, user);
}

void failure(const QString& text, const QString& user)
{
    writeLine(QStringLiteral("error"), text, user);
}

QString filePath()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return pathLocked(s);
}

void setFolder(const QString& folder)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.folder = folder;
}

} // namespace gp::log
