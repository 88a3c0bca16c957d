#pragma once
// The database server's clock: the only source of "now" for keys, housekeeping and users.

#include "core/db/SharedConnection.h"

#include <QDateTime>

namespace gp::mdlUTILS {

// The old run time's zero date-time (30/12/1899 00:00), returned when the clock query has no row.
QDateTime zeroDateTime();

// Current server date-time. A failing query raises db::DbError (no fallback to this machine's clock).
QDateTime serverDate(const QSqlDatabase& db = gConn());

} // namespace gp::mdlUTILS
