#pragma once
// Date-times that a test writes itself, kept as the wall-clock time they carry whatever the
// station's and the server's time zones. The PostgreSQL driver sends a QDateTime as an instant in
// UTC, which a TIMESTAMP column keeps as the server's wall-clock time of that instant: a seed made
// from the server's own clock would move by the difference of the two zones, and cross midnight
// near it. As text the server takes the fields as they are. The other drivers send the fields.
//
//   exec("INSERT INTO GENERATE (USERID, TGL_IN) VALUES (?, ?)", storedTimes({"A", serverStampOf(1)}));

#include "core/db/SharedConnection.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QVariant>
#include <gtest/gtest.h>

namespace gp::test {

// `value` as a parameter that stores its wall-clock fields; any other value unchanged.
QVariant storedTime(const QVariant& value, const QSqlDatabase& db = gConn());
QVariantList storedTimes(QVariantList params, const QSqlDatabase& db = gConn());
// The station's clock now, in the wall-clock time of the server's zone.
QDateTime serverWallClockNow(const QSqlDatabase& db = gConn());

} // namespace gp::test
