/*
 * Builds an UPDATE that changes at most one matching row, in the form the connected backend
 * understands.
 */
#include "station/FirstRow.h"

#include "core/db/Dialect.h"

namespace gp::station {

QString updateFirstRowSql(const QSqlDatabase& db, const QString& table, const QString& assignments,
                          const QString& condition)
{
    switch (db::dialectFor(db).backend()) {
    case db::Backend::SqlServer:
        return QStringLiteral("UPDATE TOP (1) %1 SET %2 WHERE %3").arg(table, assignments, condition);
    case db::Backend::Postgres:
        // The condition sits inside the subquery, so the outer statement matches only the single
        // row address it returns; no match updates nothing.
        return QStringLiteral("UPDATE %1 SET %2 WHERE ctid = (SELECT ctid FROM %1 WHERE %3 LIMIT 1)")
            .arg(table, assignments, condition);
    case db::Backend::Sqlite:
        break;
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT rowid FROM %1 WHERE %3 LIMIT 1)")
        .arg(table, assignments, condition);
}

} // namespace gp::station
