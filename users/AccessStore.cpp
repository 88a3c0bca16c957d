/*
 * Reads and writes one user's rights in TBLUSER. Column names come from the constant tables and
 * are joined into the SQL text, while the user name and box states are bound as values. Reading
 * relies on position, saving looks each column up by name through stateOf, so the save lists may
 * keep an order of their own.
 */
#include "users/AccessStore.h"

#include "core/db/Query.h"
#include "users/UserStore.h"

#include <QSqlQuery>
#include <QStringList>

namespace gp::users {

namespace {

int stateOf(const QString& column, const UserRights& rights)
{
    for (size_t i = 0; i < kProgramRights.size(); ++i)
        if (column == QLatin1String(kProgramRights[i].column))
            return rights.program[i] ? 1 : 0;
    for (size_t i = 0; i < kKartuPiutangRights.size(); ++i)
        if (column == QLatin1String(kKartuPiutangRights[i].column))
            return rights.kartuPiutang[i] ? 1 : 0;
    return 0;
}

} // namespace

UserRights readRights(const QString& name)
{
    QStringList columns;
    for (const RightBox& box : kProgramRights)
        columns << QLatin1String(box.column);
    for (const RightBox& box : kKartuPiutangRights)
        columns << QLatin1String(box.column);
    QSqlQuery query = db::execute(
        QStringLiteral("SELECT %1 FROM TBLUSER WHERE %2").arg(columns.join(QStringLiteral(", ")), byName()), {name});
    UserRights rights;
    if (!query.next())
        return rights;
    // Fields follow the SELECT order: 0 to 23 fill program, 24 and 25 kartuPiutang.
    int field = 0;
    for (bool& right : rights.program)
        right = query.value(field++).toBool();
    for (bool& right : rights.kartuPiutang)
        right = query.value(field++).toBool();
    return rights;
}

void saveRights(const QString& name, const UserRights& rights)
{
    QStringList reset;
    for (const char* column : kResetColumns)
        reset << QStringLiteral("%1 = 0").arg(QLatin1String(column));
    QStringList set;
    QVariantList values;
    for (const char* column : kSetColumns) {
        set << QStringLiteral("%1 = ?").arg(QLatin1String(column));
        values << stateOf(QLatin1String(column), rights);
    }
    // The name goes last because the WHERE placeholder follows the 26 SET ones.
    values << name;

    // An exception from either update leaves the function before commit() is reached.
    db::Transaction transaction;
    db::execute(QStringLiteral("UPDATE TBLUSER SET %1 WHERE %2").arg(reset.join(QStringLiteral(", ")), byName()),
                {name});
    db::execute(QStringLiteral("UPDATE TBLUSER SET %1 WHERE %2").arg(set.join(QStringLiteral(", ")), byName()), values);
    transaction.commit();
}

} // namespace gp::users
