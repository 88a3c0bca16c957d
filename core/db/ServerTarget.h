#pragma once
// What the SERVER setting names: "SQLITE:[folder]" an embedded SQLite file,
// "PGSQL:host[:port]" a PostgreSQL server, anything else a SQL Server data source
// (HOST, HOST\INSTANCE, HOST,PORT) reached through ODBC.

#include "core/db/Dialect.h"

#include <QString>

namespace gp::db {

struct ServerTarget {
    Backend backend = Backend::SqlServer;
    QString host;   // SQL Server data source, or PostgreSQL host
    int port = 0;   // PostgreSQL port (5432 when not given)
    QString folder; // SQLite folder; empty = the per-user data folder
};

ServerTarget parseServer(const QString& server);

// The SQLite file for a database name in a folder: <folder>/<database>.sqlite.
// Raises DbError when the name could leave the folder (a path separator, "..", NUL).
QString sqliteFile(const QString& folder, const QString& database);

// Why the ODBC layer cannot pass `value` to the driver exactly, or empty when it can. Under
// unixODBC the driver manager reads a braced value with "}}" as "}", while FreeTDS reads it
// raw up to the first "};"; both read an unbraced value raw up to ";". So a value with "}"
// travels unbraced and cannot also hold ";" or begin with "{". NUL ends the C string, and
// QODBC takes a connection string containing ".dsn" anywhere for a file DSN.
QString odbcRefusal(const QString& value);

// The message refusing the first of the four SQL Server values the ODBC layer cannot carry
// (naming the setting, never showing its value), or empty.
QString odbcLoginProblem(const QString& server, const QString& database, const QString& user, const QString& password);

// ODBC connection string of the four values, written so that both the driver manager and the
// driver read each value exactly as given and no value can end its attribute or add another.
// "HOST,PORT" becomes Server + Port for FreeTDS. Raises DbError naming the setting (never its
// value) when a value cannot be carried (odbcRefusal, odbcLoginProblem).
QString odbcConnectString(const QString& driver, const QString& server, const QString& database, const QString& user,
                          const QString& password);

} // namespace gp::db
