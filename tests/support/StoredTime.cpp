/*
 * Converts date-times to text for PostgreSQL and leaves them alone for other backends. It also
 * gives the current time as the server's wall clock, asking PostgreSQL for its zone.
 */
#include "tests/support/StoredTime.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"

#include <QTimeZone>

namespace gp::test {

QVariant storedTime(const QVariant& value, const QSqlDatabase& db)
{
    if (value.metaType().id() != QMetaType::QDateTime || value.isNull() ||
        db::dialectFor(db).backend() != db::Backend::Postgres)
        return value;
    return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QVariantList storedTimes(QVariantList params, const QSqlDatabase& db)
{
    for (QVariant& param : params)
        param = storedTime(param, db);
    return params;
}

QDateTime serverWallClockNow(const QSqlDatabase& db)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (db::dialectFor(db).backend() != db::Backend::Postgres)
        return now;
    const QTimeZone zone(db::scalar(QStringLiteral("SELECT current_setting('TimeZone')"), {}, db).toString().toUtf8());
    EXPECT_TRUE(zone.isValid());
    const QDateTime there = now.toTimeZone(zone);
    // Rebuilding from date and time drops the zone: at 10:00 UTC a UTC+7 server yields a plain
    // local 17:00.
    return QDateTime(there.date(), there.time());
}

} // namespace gp::test
