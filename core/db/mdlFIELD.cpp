/*
 * Builds small SELECT statements around a checked table name and runs them through db::execute, to
 * tell whether a table, row or column exists, to read one value, or to map a column's type to an
 * ADO code. selectAll() puts the texts together and refuses a table name that is not a plain
 * identifier. When getFieldValue() finds no value it goes on to adoTypeOf() and emptyValueOf(), so
 * these two decide what a screen sees for a missing row. createWorkTables() rests on tableExists()
 * and columnExists() and has to create GENERATE before it asks for that table's columns.
 */
#include "core/db/mdlFIELD.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "util/TextHelpers.h"

#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace gp::mdlFIELD {
namespace {

QString selectAll(const QString& table, const QString& condition = QString())
{
    // A table name cannot travel as a '?' parameter, so it is checked before it is joined into the
    // text. The condition is joined in as it stands.
    db::requireIdentifier(table);
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return sql;
}

// Unsigned types share the code of the signed type of the same width. Types without a case give 0,
// which emptyValueOf() treats as text.
int adoTypeOfMeta(const QSqlField& field)
{
    switch (field.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return 200;
    case QMetaType::Bool:
        return 11;
    case QMetaType::Short:
    case QMetaType::UShort:
        return 2;
    case QMetaType::Int:
    case QMetaType::UInt:
        return 3;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return 20;
    case QMetaType::Float:
        return 4;
    case QMetaType::Double:
        return 5;
    case QMetaType::UChar:
    case QMetaType::SChar:
        return 17;
    case QMetaType::QDate:
        return 133;
    case QMetaType::QTime:
        return 134;
    case QMetaType::QDateTime:
        return 135;
    case QMetaType::QByteArray:
        return 205;
    default:
        return 0;
    }
}

} // namespace

namespace sql {

// SQL Server keeps the finance applications' texts; elsewhere no row needs fetching
// (the PostgreSQL client would otherwise load the whole table).
QString tableExists(const db::Dialect& dialect, const QString& table)
{
    return selectAll(table) + (dialect.isSqlServer() ? QString() : QStringLiteral(" WHERE 1 = 0"));
}

QString tableHasRows(const db::Dialect& dialect, const QString& table)
{
    // One row is enough, because the caller calls next() once. The SQL Server text carries no
    // limit.
    return selectAll(table) + (dialect.isSqlServer() ? QString() : dialect.limitSuffix(1));
}

QString selectWhere(const QString& table, const QString& condition)
{
    return selectAll(table, condition);
}

} // namespace sql

bool tableExists(const QString& table, const QSqlDatabase& db)
{
    const db::Dialect& dialect = db::dialectFor(db);
    QString statement;
    try {
        statement = sql::tableExists(dialect, table);
    } catch (const db::DbError&) {
        return false; // not a plain name: no table of ours is called that
    }
    try {
        // The probe lives inside the try block, so it is already destroyed when the handler below
        // runs and calls e.log().
        const db::UnloggedProbe probe;
        db::execute(statement, {}, db);
        return true;
    } catch (const db::DbError& e) {
        // Only an error the dialect recognises as a missing table becomes false. If a lock timeout
        // did too, createWorkTables() would try to create a table that is there.
        if (dialect.isMissingTable(e.nativeCode(), e.description()))
            return false;
        e.log();
        throw;
    }
}

bool tableHasRows(const QString& table, const QSqlDatabase& db)
{
    return db::execute(sql::tableHasRows(db::dialectFor(db), table), {}, db).next();
}

bool recordExists(const QSqlDatabase& db, const QString& table, const QString& condition, const QVariantList& params)
{
    return db::execute(sql::selectWhere(table, condition), params, db).next();
}

QVariant getFieldValue(const QSqlDatabase& db, const QString& table, const QString& condition, const QString& column,
                       const QVariantList& params)
{
    // The column is not part of the SELECT text. Checking it here makes a bad name fail even when
    // a row is found, not just on the way through adoTypeOf().
    db::requireIdentifier(column);
    QSqlQuery query = db::execute(sql::selectWhere(table, condition), params, db);
    if (query.next()) {
        // A column the result does not have gives an invalid QVariant, so it falls through to the
        // empty value just as Null does.
        const QVariant value = query.value(column);
        if (!value.isNull() && value.isValid())
            return value;
    }
    // The type is looked up only when no value was found, since it costs another query. A column
    // of code 3 ends as 0, one of code 135 as the date mask.
    return emptyValueOf(adoTypeOf(db, table, column));
}

// Code 0 (unknown) is in the text set, and so is 134 (time), which therefore does not get the date
// mask. A code in none of the three sets gives an invalid QVariant.
QVariant emptyValueOf(int adoType)
{
    // The screens' table of ADO type codes.
    static const QSet<int> text = {0, 8, 9, 10, 13, 72, 129, 130, 132, 134, 136, 200, 201, 202, 203};
    static const QSet<int> zero = {2, 3, 4, 5, 6, 11, 14, 16, 17, 18, 19, 20, 21, 131, 12, 128, 204, 205};
    static const QSet<int> date = {7, 133, 135};
    if (text.contains(adoType))
        return QString(QStringLiteral(""));
    if (zero.contains(adoType))
        return 0;
    if (date.contains(adoType))
        return mdlUTILS::kDateMask;
    return QVariant();
}

int adoTypeOfDeclared(const QString& declaredType)
{
    // The tests below look for parts of the name, so lengths do not matter: "varchar(30)" becomes
    // "VARCHAR(30)", contains CHAR and gives 200. The first match wins, which makes their order
    // significant.
    const QString t = declaredType.trimmed().toUpper();
    const auto has = [&t](const char* part) { return t.contains(QLatin1String(part)); };
    if (t.isEmpty())
        return 0;
    // Has to come before DATE and TIME: "DATETIME" contains both and "TIMESTAMP" contains TIME, so
    // a later test would give 133 or 134.
    if (has("DATETIME") || has("TIMESTAMP"))
        return 135;
    if (has("DATE"))
        return 133;
    if (has("TIME"))
        return 134;
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("STRING"))
        return 200;
    if (has("BLOB") || has("BINARY") || has("IMAGE") || has("BYTEA"))
        return 205;
    if (has("BOOL") || has("BIT"))
        return 11;
    // TINYINT, SMALLINT and BIGINT all contain INT and must be tested before it, or each would
    // give 3.
    if (has("TINYINT"))
        return 17;
    if (has("SMALLINT"))
        return 2;
    if (has("BIGINT"))
        return 20;
    if (has("INT"))
        return 3;
    if (has("MONEY"))
        return 6;
    if (has("DEC") || has("NUMERIC"))
        return 131;
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return 5;
    return 0;
}

int adoTypeOf(const QSqlDatabase& db, const QString& table, const QString& column)
{
    db::requireIdentifier(table);
    db::requireIdentifier(column);
    if (db::dialectFor(db).backend() == db::Backend::Sqlite) {
        // QtSql reports SQLite's DATETIME columns as text; the declared type tells the truth.
        const QVariant declared = db::scalar(
            QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"), {table, column}, db);
        return adoTypeOfDeclared(declared.toString());
    }
    // The condition matches no row, yet the result still describes the table's columns.
    QSqlQuery query = db::execute(selectAll(table) + QStringLiteral(" WHERE 1 = 0"), {}, db);
    const QSqlRecord record = query.record();
    // indexOf() ignores case, as the NOCASE comparison does for SQLite.
    const int index = record.indexOf(column);
    return index < 0 ? 0 : adoTypeOfMeta(record.field(index));
}

bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column)
{
    // A missing table raises DbError here instead of giving false, so the table must be known to
    // exist.
    QSqlQuery query = db::execute(selectAll(table) + QStringLiteral(" WHERE 1 = 0"), {}, db);
    return query.record().indexOf(column) >= 0;
}

QStringList columnNames(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery query = db::execute(selectAll(table) + QStringLiteral(" WHERE 1 = 0"), {}, db);
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

void createWorkTables(const QSqlDatabase& db)
{
    const db::Dialect& dialect = db::dialectFor(db);
    if (!tableExists(QStringLiteral("GENERATE"), db))
        db::execute(dialect.createGenerateSql(), {}, db);
    if (!tableExists(QStringLiteral("DAFTARAO"), db))
        db::execute(dialect.createDaftaraoSql(), {}, db);
    // Also runs for a GENERATE created just above. The column is added only if that statement did
    // not already include it.
    if (!columnExists(db, QStringLiteral("GENERATE"), QStringLiteral("password")))
        db::execute(dialect.addGeneratePasswordSql(), {}, db);
}

} // namespace gp::mdlFIELD
