#pragma once
// The finance applications' tables as far as this system uses them (TBLUSER with its rights
// columns, FINGERAO, TBLCABANG, TBLKOLEKTOR, TBLAO, TBLREGCABANG, HISGENERATE), for the
// embedded SQLite and the PostgreSQL backends. On SQL Server they belong to the finance
// applications and are never created by us. Used by the test fixtures and the demo database.

#include "core/db/SharedConnection.h"

#include <QStringList>

namespace gp::db {

// Rights columns of TBLUSER, in the order of the access rights screen, then accGLKB.
QStringList tbluserRightsColumns();

// CREATE statements of the finance tables for the connection's backend.
QStringList financeSchemaSql(const QSqlDatabase& db);

// Creates the finance tables (not GENERATE / DAFTARAO: see mdlFIELD::createWorkTables).
// Raises DbError.
void createFinanceSchema(const QSqlDatabase& db = gConn());

} // namespace gp::db
