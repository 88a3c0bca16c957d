#pragma once
// Table helpers the screens use to test for tables and rows and to read one value, and the
// bootstrap of the station's two work tables (GENERATE, DAFTARAO).
//
// `table` and `column` must be our own identifiers (checked: anything else raises DbError).
// `condition` is SQL text we build ourselves with '?' placeholders; every value in it
// travels in `params`, e.g. recordExists(gConn(), "TBLUSER", "namauser = ?", {name}).

#include "core/db/Dialect.h"
#include "core/db/SharedConnection.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace gp::mdlFIELD {

// True when "SELECT * FROM <table>" runs, false when the server answers that there is no such
// table. Any other failure (a lock held past the timeout, a lost or closed connection) raises
// DbError: the table may well be there, and creating it would only fail again.
bool tableExists(const QString& table, const QSqlDatabase& db = gConn());
// True when the table has at least one row. Raises DbError.
bool tableHasRows(const QString& table, const QSqlDatabase& db = gConn());
// True when a row matches the condition. Raises DbError.
bool recordExists(const QSqlDatabase& db, const QString& table, const QString& condition,
                  const QVariantList& params = {});
// `column` of the first matching row; the column type's empty value when there is no row
// or the value is Null ("" for text, 0 for numbers/binary, "__/__/____" for dates). Raises DbError.
QVariant getFieldValue(const QSqlDatabase& db, const QString& table, const QString& condition, const QString& column,
                       const QVariantList& params = {});

// The screens' empty value for an ADO data type code (see adoTypeOf).
QVariant emptyValueOf(int adoType);
// The ADO type code that the column's type corresponds to (200 varchar, 3 integer,
// 135 timestamp, 205 long binary, ...); 0 when the column is unknown.
int adoTypeOf(const QSqlDatabase& db, const QString& table, const QString& column);
// Maps a declared SQL type name ("VARCHAR(30)", "DATETIME", "bytea") to an ADO type code.
int adoTypeOfDeclared(const QString& declaredType);

bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);
// The table's column names in table order, as the backend spells them. Raises DbError.
QStringList columnNames(const QSqlDatabase& db, const QString& table);

// The statement texts the helpers above run, per dialect (SQL Server: the finance
// applications' own texts).
namespace sql {
QString tableExists(const db::Dialect& dialect, const QString& table);
QString tableHasRows(const db::Dialect& dialect, const QString& table);
QString selectWhere(const QString& table, const QString& condition);
} // namespace sql

// Creates GENERATE and DAFTARAO when missing (each tested by itself) and adds the
// password column to a GENERATE that lacks it; does nothing when all are there.
// Raises DbError when a statement fails.
void createWorkTables(const QSqlDatabase& db = gConn());

} // namespace gp::mdlFIELD
