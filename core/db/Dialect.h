#pragma once
// The pieces of SQL that differ between SQL Server (the finance applications' server, whose
// statement texts we keep exactly), SQLite (demo, tests) and PostgreSQL (multi-station tests).
// dialectFor(db) picks the one for a connection by its QtSql driver.

#include "core/db/SharedConnection.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace gp::db {

enum class Backend { SqlServer, Sqlite, Postgres };

class Dialect
{
public:
    virtual ~Dialect() = default;
    virtual Backend backend() const = 0;

    // One row, column TGLSERVER: the server's current local date-time.
    virtual QString serverClockQuery() const = 0;
    // Text "dd/mm/yyyy" of a date-time expression (SQL Server style 103); NULL stays NULL.
    // `varcharWord` only changes how the SQL Server text spells the type.
    virtual QString dateText103(const QString& expr, const QString& varcharWord = QStringLiteral("VARCHAR")) const = 0;
    // Condition: the first character of `expr` is a digit 0-9.
    virtual QString firstCharIsDigit(const QString& expr) const = 0;
    // "SELECT " + limitPrefix(n) + ... + limitSuffix(n) returns at most n rows.
    virtual QString limitPrefix(int n) const;
    virtual QString limitSuffix(int n) const;

    // Column types for our own tables.
    virtual QString dateTimeType() const = 0;
    virtual QString booleanType() const = 0;
    virtual QString smallIntType() const = 0;
    virtual QString longTextType() const = 0;
    virtual QString binaryType() const = 0;

    // A date-time as read from this backend (SQLite keeps ISO text).
    virtual QDateTime toDateTime(const QVariant& value) const;

    // Work tables: the SQL Server texts are the finance applications' exact ones.
    virtual QString createGenerateSql() const;
    virtual QString createDaftaraoSql() const;
    // Adds GENERATE.password, which the issuing flow writes but the CREATE text lacks.
    virtual QString addGeneratePasswordSql() const;
    // SQL Server statements keep the finance applications' exact texts.
    virtual bool isSqlServer() const { return backend() == Backend::SqlServer; }
};

const Dialect& sqlServerDialect();
const Dialect& sqliteDialect();
const Dialect& postgresDialect();
// By driver: QSQLITE, QPSQL, anything else (QODBC) is SQL Server.
const Dialect& dialectFor(const QSqlDatabase& db);
// The dialect of gConn().
inline const Dialect& dialect()
{
    return dialectFor(gConn());
}

} // namespace gp::db
