#pragma once
// gConn: the one connection every screen uses, opened by mdlCONNECTION::openConnection and
// kept for the whole run. It is a QtSql connection name underneath; gConn() hands out a
// handle (not open until a connection succeeded). Tests install their own database with
// setSharedConnection(name).

#include <QSqlDatabase>
#include <QString>

namespace gp {

QSqlDatabase gConn();

} // namespace gp

namespace gp::db {

// QtSql connection name openConnection uses.
inline const QString kSharedConnectionName = QStringLiteral("gatepass");

// Makes the QtSql connection `connectionName` the shared one (tests, or a reconnect).
void setSharedConnection(const QString& connectionName);
QString sharedConnectionName();

} // namespace gp::db
