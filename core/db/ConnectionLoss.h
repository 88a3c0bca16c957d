#pragma once
// Whether a driver error means the connection to the server is gone (server stopped or
// restarted, network down), as opposed to a statement the server refused. A lost connection
// is reopened before the next statement; a refused statement is reported and nothing more.

class QSqlError;
class QString;

namespace gp::db {

// True for an error of type ConnectionError, and for a native code that names a broken link:
// SQLSTATE class 08 (connection exception, ODBC and PostgreSQL), PostgreSQL 57P01..57P03 (the
// server shuts down or cannot take connections), and the SQL Server / FreeTDS network codes.
// A driver that says nothing of the cause (libpq's "server closed the connection") is caught
// by its caller instead: the connection is no longer open after the failure.
bool isConnectionLoss(const QSqlError& error);
// The same test on a native code alone; several codes may come joined by ';' or spaces.
bool isConnectionLossCode(const QString& nativeCode);

} // namespace gp::db
