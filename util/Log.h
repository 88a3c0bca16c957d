#pragma once
// The station's log: one line per event, with the time, the station and, where known, the user, in
// $XDG_STATE_HOME/gatepass/gatepass.log (~/.local/state/gatepass/; on Windows %LOCALAPPDATA%\gatepass\),
// rotated at 1 MiB with three old files kept (gatepass.log.1 is the newest). A station started from the
// desktop has no console, so this is where a failure the screen shows in a few words can be read in full.
//
//   gp::log::install(QStringLiteral("gatepass"));   // main(), before anything is logged
//   gp::log::setStation(gAppName);                   // once the branch is known
//   gp::log::event(QStringLiteral("key issued"), userName);
//
// install() also routes the process's qInfo, qWarning and qCritical here, still printing them to
// standard error, so a failure a layer reports that way is in the log too. Never log a password, a
// key, a template or a connection text: the log is readable by whoever may read the user's files.

#include <QString>

namespace gp::log {

// Starts the log and routes Qt's messages to it as well; `program` names the process in each line.
// Before it, event() writes nothing.
void install(const QString& program);
// The branch name of the station (the first line of the branch parameter file).
void setStation(const QString& station);
// One line; `user` is the user name or AO code the event concerns, empty when none is known.
void event(const QString& text, const QString& user = QString());
// Ends the log and gives Qt's messages back to the handler before install() (tests).
void stop();
// A failure: the same line, marked "error".
void failure(const QString& text, const QString& user = QString());
// The file written now, e.g. for the guide and the admin tool to name.
QString filePath();
// Another folder instead of the state folder (tests).
void setFolder(const QString& folder);

} // namespace gp::log
