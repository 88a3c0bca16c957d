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

// ODBC connection string of the four values, each in {} with '}' doubled, so no value can
// end its attribute or add another. "HOST,PORT" becomes Server + Port for FreeTDS.
QString odbcEscape(const QString& value);
QString odbcConnectString(const QString& driver, const QString& server, const QString& database, const QString& user,
                          const QString& password);

} // namespace gp::db
