#pragma once
// What the drivers are told at login so that no wait of theirs outlasts the database timeout
// (settings::databaseTimeoutMs): a login to a host that takes the connection but never answers,
// and a link that stops carrying anything, end with a failure instead of freezing the screen.
//   QPSQL  libpq's connect_timeout for the whole login, TCP keepalives probing an idle session
//          every second, and tcp_user_timeout for data the other side never acknowledges
//   QODBC  the ODBC login timeout and connection timeout (any request but a query)
// libpq and ODBC count these in whole seconds; a part second counts as a second.

#include <QString>

namespace gp::db {

// libpq waits at least 2 seconds for a login whatever it is given.
inline constexpr int kShortestLoginSeconds = 2;

// Whole seconds for `milliseconds`, rounded up, never below 1.
int timeoutSeconds(int milliseconds);

// QSqlDatabase::setConnectOptions text for the QtSql driver `driverName` ("" for SQLite): a
// link that fails ends within `timeoutMs`, a login within `loginMs`.
QString connectTimeoutOptions(const QString& driverName, int timeoutMs, int loginMs);

// What the ODBC connection text adds for driver `driver` so that a query waits at most
// `milliseconds` for the server's answer. FreeTDS takes it as "Timeout" (seconds); QODBC offers
// no statement attribute for it. Empty for other drivers.
QString odbcQueryTimeout(const QString& driver, int milliseconds);
// How long a failed ODBC call of driver `driver` took at least when the server never answered it
// (neither the statement nor the cancel after the query timeout), or 0 when the driver has no such
// bound. A server that answers the cancel fails the call after the query timeout alone, and its
// connection still stands.
qint64 odbcNoAnswerMs(const QString& driver, int milliseconds);

} // namespace gp::db
