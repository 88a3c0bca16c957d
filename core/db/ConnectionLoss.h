#pragma once
// Whether a driver error means the connection to the server is gone (server stopped or
// restarted, network down), as opposed to a statement the server refused. A lost connection
// is reopened before the next statement; a refused statement is reported and nothing more.

class QSqlError;
class QString;

namespace gp::db {

// `driverName` is the QtSql driver that raised it, since native codes and error types mean
// different things per driver:
//   QPSQL   type ConnectionError; SQLSTATE class 08 (connection exception) and 57P01..57P03
//           (the server shuts down or cannot take connections yet)
//   QODBC   type ConnectionError; SQLSTATE class 08 and the SQL Server / FreeTDS network numbers
//   QSQLITE never: a local file has no link to lose (the driver also files ordinary fetch
//           errors, such as a trigger's refusal, as ConnectionError)
// A driver that says nothing of the cause (libpq's "server closed the connection" carries no
// code) is caught by the caller instead: the connection is no longer open after the failure.
bool isConnectionLoss(const QSqlError& error, const QString& driverName);
// The code part of that test; several codes may come joined by ';', ',' or spaces.
bool isConnectionLossCode(const QString& nativeCode, const QString& driverName);

} // namespace gp::db
