#pragma once
// Housekeeping of the three-database station. It keeps no history: a key this station issued
// that the finance application has not taken up (STATUS NULL) is withdrawn at every fifth idle
// minute and when the station closes (see IssuedKeys.h). The AO list is kept only in the first
// database ("AR"); the other two keep theirs as they are.

#include "core/db/SharedConnection.h"

#include <QString>

namespace gp::multi {

// station::delFINGERAO when `dbTag` is "AR"; nothing (0) on AR2 and AR3. Raises db::DbError.
int delFINGERAO(const QString& dbTag, const QSqlDatabase& db = gConn());

} // namespace gp::multi
