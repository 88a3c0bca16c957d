#include "station/multi/MultiHousekeeping.h"

#include "core/db/Query.h"
#include "station/Housekeeping.h"

namespace gp::multi {

int withdrawUnusedKeys(const QSqlDatabase& db)
{
    return db::execute(QStringLiteral("DELETE FROM GENERATE WHERE status IS NULL"), {}, db).numRowsAffected();
}

int delFINGERAO(const QString& dbTag, const QSqlDatabase& db)
{
    if (dbTag != QLatin1String("AR"))
        return 0;
    return station::delFINGERAO(db);
}

} // namespace gp::multi
