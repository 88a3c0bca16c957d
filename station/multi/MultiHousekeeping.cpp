#include "station/multi/MultiHousekeeping.h"

#include "station/Housekeeping.h"

namespace gp::multi {

int delFINGERAO(const QString& dbTag, const QSqlDatabase& db)
{
    if (dbTag != QLatin1String("AR"))
        return 0;
    return station::delFINGERAO(db);
}

} // namespace gp::multi
