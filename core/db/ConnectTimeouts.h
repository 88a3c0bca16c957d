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

} // namespace gp::db
