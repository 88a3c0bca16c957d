#include "station/Housekeeping.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "core/db/WriteTransaction.h"
#include "core/db/mdlFIELD.h"

namespace gp::station {
namespace {

// The columns the copy fills: those of HISGENERATE, in its order, that GENERATE also has.
// HISGENERATE belongs to the finance applications and often has only GENERATE's first six
// columns; the password column the station adds to GENERATE stays out of such a history.
QStringList copiedColumns(const QSqlDatabase& db)
{
    const QStringList source = mdlFIELD::columnNames(db, QStringLiteral("GENERATE"));
    QStringList common;
    for (const QString& column : mdlFIELD::columnNames(db, QStringLiteral("HISGENERATE"))) {
        if (source.contains(column, Qt::CaseInsensitive)) {
            db::requireIdentifier(column);
            common << column;
        }
    }
    if (common.isEmpty())
        throw db::DbError(QStringLiteral("HISGENERATE tidak punya kolom GENERATE"), QString());
    return common;
}

} // namespace

QString notOfDay(const QSqlDatabase& db)
{
    return db::dialectFor(db).dateText103(QStringLiteral("TGL_IN")) + QStringLiteral(" <> ?");
}

int moveToHistory(const QString& condition, const QVariantList& params, const QSqlDatabase& db)
{
    const QStringList statements = db::dialectFor(db).moveRowsSql(
        QStringLiteral("GENERATE"), QStringLiteral("HISGENERATE"), copiedColumns(db), condition);
    int moved = 0;
    for (const QString& sql : statements)
        moved = db::execute(sql, params, db).numRowsAffected();
    return moved;
}

int appHISGENERATE(const QSqlDatabase& db)
{
    const db::Dialect& dialect = db::dialectFor(db);
    const QString old = notOfDay(db);
    const QVariantList day{mdlUTILS::serverDay(db)};

    const QString probe = QStringLiteral("SELECT ") + dialect.limitPrefix(1) +
                          QStringLiteral("1 FROM GENERATE WHERE ") + old + dialect.limitSuffix(1);
    if (!db::execute(probe, day, db).next())
        return 0;

    // One date for the copy and the delete: re-reading it across midnight would delete rows the
    // copy left out. Stations running this at the same moment each move only rows they removed.
    int moved = 0;
    db::runWriteTransaction(db, [&] { moved = moveToHistory(old, day, db); });
    return moved;
}

int delFINGERAO(const QSqlDatabase& db)
{
    const db::Dialect& dialect = db::dialectFor(db);
    const QString sql = QStringLiteral("DELETE FROM DAFTARAO WHERE ") +
                        dialect.dateText103(QStringLiteral("tgl_in"), QStringLiteral("varchar")) +
                        QStringLiteral(" <> ?");
    return db::execute(sql, {mdlUTILS::serverDay(db)}, db).numRowsAffected();
}

} // namespace gp::station
