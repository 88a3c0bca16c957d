// gatepass-admin autostart: the station starts when the branch account logs in. The package ships an XDG
// autostart entry per station (share/gatepass/); switching on copies it into the user's autostart folder,
// so it concerns the account that runs the command only, and switching off removes it.
#include "AdminCommon.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace gp::admin {
namespace {

QString shippedEntry(const QString& program)
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../share/gatepass/%1-autostart.desktop").arg(program));
}

QString userEntry(const QString& program)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/%1.desktop").arg(program);
}

} // namespace

int autostartCommand(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Starts the station when this user logs in to the desktop (an XDG autostart entry in "
                       "~/.config/autostart), or stops doing so."));
    const QCommandLineOption on(QStringLiteral("on"), QStringLiteral("Start the station at log-in"));
    const QCommandLineOption off(QStringLiteral("off"), QStringLiteral("Start neither station at log-in"));
    const QCommandLineOption multi(QStringLiteral("multi"), QStringLiteral("With --on: start gatepass-multi instead"));
    parser.addOptions({on, off, multi});
    if (const std::optional<int> done = parseCommandLine(parser, args, kAutostartUsage))
        return *done;
    if (parser.isSet(on) == parser.isSet(off) || (parser.isSet(off) && parser.isSet(multi))) {
        err(QStringLiteral("usage: %1").arg(QLatin1String(kAutostartUsage)));
        return kExitUsage;
    }
    const QStringList programs{QStringLiteral("gatepass"), QStringLiteral("gatepass-multi")};
    // One station at a time: the two would share the reader.
    for (const QString& program : programs) {
        const QString entry = userEntry(program);
        if (QFile::exists(entry) && !QFile::remove(entry)) {
            err(QStringLiteral("gatepass-admin autostart: cannot remove %1").arg(entry));
            return kExitFailed;
        }
    }
    if (parser.isSet(off)) {
        out(QStringLiteral("gatepass-admin: no station starts at log-in"));
        return kExitOk;
    }
    const QString program = parser.isSet(multi) ? programs.at(1) : programs.at(0);
    const QString source = shippedEntry(program);
    const QString target = userEntry(program);
    if (!QFile::exists(source)) {
        err(QStringLiteral("gatepass-admin autostart: %1 is missing (is the gatepass package installed?)").arg(source));
        return kExitFailed;
    }
    if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target)) {
        err(QStringLiteral("gatepass-admin autostart: cannot write %1").arg(target));
        return kExitFailed;
    }
    out(QStringLiteral("gatepass-admin: %1 starts when this user logs in (%2)").arg(program, target));
    return kExitOk;
}

} // namespace gp::admin
