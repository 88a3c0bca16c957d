/*
 * Runs the dialect's timeout statements on the connection in list order; the first that fails
 * raises, leaving the later ones unrun.
 */
#include "core/db/SessionTimeouts.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/settings/ProgramOptions.h"

namespace gp::db {

void applySessionTimeouts(const QSqlDatabase& db, int milliseconds)
{
    for (const QString& sql : dialectFor(db).sessionTimeoutSql(milliseconds))
        execute(sql, {}, db);
}

void applySessionTimeouts(const QSqlDatabase& db)
{
    applySessionTimeouts(db, settings::databaseTimeoutMs());
}

} // namespace gp::db
