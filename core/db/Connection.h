#pragma once
// Opening the shared connection gConn from the settings. The ADO connection text is kept
// exactly as the finance applications know it (buildConnectString), but the real connection
// is made from the four values, never by parsing that text: the server chooses the backend
// (see ServerTarget.h) and every value reaches the driver escaped or as a separate field.

#include "core/db/SharedConnection.h"
#include "core/settings/StationSettings.h"

#include <QString>
#include <QStringList>

namespace gp::mdlCONNECTION {

// Title, icon (critical) and first line of the message a screen shows for a failed connection.
inline const QString kConnectionFailedTitle = QStringLiteral("Error");
inline const QString kConnectionFailed = QStringLiteral("Proses Connection Data Base gagal !");
// The connection failure's text: kConnectionFailed, CRLF and what failed (the driver's description, or the
// table the database lacks).
inline QString connectionFailedText(const QString& detail)
{
    return kConnectionFailed + QStringLiteral("\r\n") + detail;
}

// What openConnection did: gConn open, or the text the caller shows.
struct OpenResult {
    bool open = false;
    // kConnectionFailed + CRLF + the driver's description; empty when open.
    QString message;

    explicit operator bool() const { return open; }
};

// "Provider=SQLOLEDB.1;Persist Security Info=True;User ID = <user>;Password=<password>;
// Initial Catalog = <database>;Data Source = <server>". An empty argument is replaced by the
// user, password, database or server of `settings` and the replacement written back.
QString buildConnectString(const settings::StationSettings& settings, QString& user, QString& password,
                           QString& database, QString& server);

// The text built by the last openConnection.
QString connectString();

// Opens gConn on settings.database. On failure gConn stays registered but not open, nothing
// is retried here, and the result carries the message for the caller to show (critical,
// title kConnectionFailedTitle): this layer shows no window.
[[nodiscard]] OpenResult openConnection(const settings::StationSettings& settings);

} // namespace gp::mdlCONNECTION

namespace gp::db {

// Adds QtSql connection `connectionName` (replacing one of that name) for the four values
// and opens it, with the driver's waits bounded by the database timeout (ConnectTimeouts.h). Raises DbError with the
// driver's text when it cannot be opened; the connection then stays registered, not open. A SQLite database must exist:
// opening creates nothing.
QSqlDatabase openDatabase(const QString& connectionName, const QString& server, const QString& database,
                          const QString& user, const QString& password);

// Close + open of the registered connection `connectionName` with the settings it was made
// with, after its server went away (see LostConnections.h). Raises DbError (connectionLost())
// with the driver's text while the server cannot be reached; clears the mark on success. The
// login waits at most the database timeout, or what is left of the thread's WaitBudget; a login
// that ran into that bound marks the connection silent (LostConnections.h).
void reopenDatabase(const QString& connectionName);

// Creates the SQLite database <folder>/<database>.sqlite (empty, with its folder) unless it
// exists, for the demo database and test fixtures. Returns its path; raises DbError.
QString createSqliteDatabase(const QString& folder, const QString& database);

// Why the settings cannot open a SQL Server login (the first value the ODBC layer cannot
// carry, named but not shown), or empty. Empty for SQLite and PostgreSQL servers. The setup
// screen and gatepass-admin setup refuse to store such settings.
QString sqlServerSettingsProblem(const QString& server, const QStringList& databases, const QString& user,
                                 const QString& password);

// Whether a failed login that took `elapsedMs` ran into its bound of `loginMs` (the server did not
// answer) rather than being refused. libpq counts its login time in whole seconds of the clock, so
// it may give up up to a second early; a refusal comes within milliseconds.
bool loginRanIntoBound(qint64 elapsedMs, int loginMs);

} // namespace gp::db
