#pragma once
// Daily housekeeping of the station's work tables. "Today" is the database server's date, so every
// station of a branch agrees on it whatever its own clock says. A row whose TGL_IN is NULL never
// counts as old. Both routines raise db::DbError and leave the tables as they were.
//
// Reused by both editions: gatepass runs appHISGENERATE and delFINGERAO at load and every fifth
// idle minute; the three-database edition runs delFINGERAO only.

#include "core/db/SharedConnection.h"

#include <QString>
#include <QVariantList>

namespace gp::station {

// Moves every GENERATE row not issued today into HISGENERATE (which must exist), column by column
// for the columns both tables have, so a history without GENERATE's password column still
// takes the rows. The copy and the delete run in one transaction with one reading of the
// server's date, so a failed delete never leaves copied rows behind to be copied again at the
// next run, and each row is copied once however many stations run this at the same moment.
// Returns the rows this call moved.
int appHISGENERATE(const QSqlDatabase& db = gConn());

// Deletes the DAFTARAO rows not of today. Returns the rows deleted.
int delFINGERAO(const QSqlDatabase& db = gConn());

// Condition on GENERATE, with one parameter, a day as mdlUTILS::serverDay gives it: the row was not
// issued that day. A row whose TGL_IN is NULL never satisfies it.
QString notOfDay(const QSqlDatabase& db = gConn());

// Moves the GENERATE rows satisfying `condition` (its values in `params`) into HISGENERATE as
// appHISGENERATE moves them, each row exactly once however many sessions move at the same moment.
// Runs inside the caller's write transaction (db::runWriteTransaction). Returns the rows moved.
int moveToHistory(const QString& condition, const QVariantList& params, const QSqlDatabase& db = gConn());

} // namespace gp::station
