#pragma once
// Daily housekeeping of the station's work tables. "Today" is the database server's date, so every
// station of a branch agrees on it whatever its own clock says. A row whose TGL_IN is NULL never
// counts as old. Both routines raise db::DbError and leave the tables as they were.
//
// Reused by both editions: gatepass runs appHISGENERATE and delFINGERAO at load and every fifth
// idle minute; the three-database edition runs delFINGERAO only.

#include "core/db/SharedConnection.h"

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

} // namespace gp::station
