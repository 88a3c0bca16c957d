#pragma once
// The database server's clock: the only source of "now" for keys, housekeeping and users.

#include "core/db/SharedConnection.h"

#include <QDateTime>

namespace gp::mdlUTILS {

// The zero date-time, 30/12/1899 00:00 (day 0 of the OLE Automation date form), returned when the clock query
// has no row: a date no server clock gives, so callers can tell it apart.
QDateTime zeroDateTime();

// Current server date-time. A failing query raises db::DbError (no fallback to this machine's clock).
QDateTime serverDate(const QSqlDatabase& db = gConn());

// The server's current date as "dd/mm/yyyy" (style 103), the text the server itself makes of its
// clock: what "today" means for the housekeeping and the key issue, whatever this machine's time
// zone. Raises db::DbError.
QString serverDay(const QSqlDatabase& db = gConn());

} // namespace gp::mdlUTILS
