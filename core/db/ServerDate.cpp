/*
 * Asks the database server for its clock, as a date-time or as day text, with SQL from the
 * connection's dialect, and raises DbError when the answer cannot be read.
 */
#include "core/db/ServerDate.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"

namespace gp::mdlUTILS {

QDateTime zeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDateTime serverDate(const QSqlDatabase& db)
{
    const db::Dialect& dialect = db::dialectFor(db);
    QSqlQuery query = db::execute(dialect.serverClockQuery(), {}, db);
    if (!query.next())
        return zeroDateTime();
    const QDateTime now = dialect.toDateTime(query.value(QStringLiteral("tglSERVER")));
    if (!now.isValid())
        throw db::DbError(QStringLiteral("Tanggal server tidak terbaca"), dialect.serverClockQuery());
    return now;
}

QString serverDay(const QSqlDatabase& db)
{
    const db::Dialect& dialect = db::dialectFor(db);
    const QString sql = QStringLiteral("SELECT ") + dialect.dateText103(dialect.serverStampSql());
    const QString day = db::scalar(sql, {}, db).toString();
    // Ten is the length of dd/mm/yyyy, as in 05/03/2024. Only the length is tested; a null value
    // converts to an empty string and is refused here as well.
    if (day.size() != 10)
        throw db::DbError(QStringLiteral("Tanggal server tidak terbaca"), sql);
    return day;
}

} // namespace gp::mdlUTILS
