#pragma once
// Bounds on how long one statement of a connection may wait: a row another station or a finance
// application holds must not freeze the station's window for as long as it is held. After the
// bound the statement fails like any other failing statement, and what it was part of is rolled
// back. PostgreSQL: lock_timeout and statement_timeout; SQL Server: SET LOCK_TIMEOUT; SQLite:
// busy_timeout, the wait for another connection's write lock.

#include <QSqlDatabase>

namespace gp::db {

// Applies the bounds to the open connection `db`. Raises DbError when the server refuses them.
void applySessionTimeouts(const QSqlDatabase& db, int milliseconds);
// The same with the bound of the settings (settings::databaseTimeoutMs).
void applySessionTimeouts(const QSqlDatabase& db);

} // namespace gp::db
