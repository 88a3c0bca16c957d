#pragma once
// The pieces of SQL that differ between SQL Server (the finance applications' server, whose
// statement texts we keep exactly), SQLite (demo, tests) and PostgreSQL (multi-station tests).
// dialectFor(db) picks the one for a connection by its QtSql driver.

#include "core/db/SharedConnection.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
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
    // One row, column TGLSERVER: the server's current date-time in UTC, to compare the server's clock
    // with another machine's whatever the zones of the two.
    virtual QString serverUtcClockQuery() const = 0;
    // Expression for the server's current local date-time to the second, the form every time the
    // station writes takes (TGL_IN, TGL_OUT, tanggal). The server stamps the row in the statement
    // itself, so the value is exactly the server's whatever the time zones of station and server:
    // a time read into the station and bound back would pass through the station's zone on the way.
    virtual QString serverStampSql() const = 0;
    // Text "dd/mm/yyyy" of a date-time expression (SQL Server style 103); NULL stays NULL.
    // `varcharWord` only changes how the SQL Server text spells the type.
    virtual QString dateText103(const QString& expr, const QString& varcharWord = QStringLiteral("VARCHAR")) const = 0;
    // Condition: the first character of `expr` is a digit 0-9.
    virtual QString firstCharIsDigit(const QString& expr) const = 0;
    // Condition with one parameter: the text `column` equals it as SQL Server compares text, with trailing blanks
    // ignored, so a key stored as 'JOKO  ' is found by 'JOKO' on every backend.
    virtual QString equalsIgnoringTrailingBlanks(const QString& column) const
    {
        return QStringLiteral("RTRIM(%1) = RTRIM(?)").arg(column);
    }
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

    // --- writes that hold what they check (see core/db/WriteTransaction.h) ---
    // "SELECT <columns> FROM <table> WHERE <condition>" inside a write transaction, holding what
    // it read against other writers until the transaction ends: SQL Server WITH (UPDLOCK,
    // HOLDLOCK), which also keeps an absent row absent; PostgreSQL FOR UPDATE. SQLite holds the
    // whole database from BEGIN IMMEDIATE, so its text is the plain SELECT.
    virtual QString lockedSelect(const QString& columns, const QString& table, const QString& condition) const;
    // Statement with two integer parameters (a lock space, a number naming the thing) that holds
    // that name until the transaction ends, for a check whose row may not exist yet. Empty where
    // lockedSelect already holds absent rows.
    virtual QString nameLockSql() const { return QString(); }
    // Statement limiting every further lock wait of the running transaction to `milliseconds`
    // (at least 1), where a transaction may wait for more than one lock in turn; empty where the
    // session's timeout already bounds the transaction's single wait.
    virtual QString transactionLockWaitSql(int milliseconds) const
    {
        Q_UNUSED(milliseconds);
        return QString();
    }
    // Statement starting a transaction that writes, or empty for the driver's own BEGIN.
    virtual QString beginWriteSql() const { return QString(); }
    // Whether a failure with this native code means the server rolled the transaction back to
    // settle a conflict with another session (deadlock victim, serialisation failure), so the
    // same work may simply run again. A lock wait that ran out is no such conflict.
    virtual bool isTransientConflict(const QString& nativeCode) const;
    // Whether a failed statement failed because a table it names does not exist: SQL Server
    // 208, PostgreSQL 42P01, SQLite "no such table". A lock wait or a lost link is no such answer.
    virtual bool isMissingTable(const QString& nativeCode, const QString& driverText) const = 0;
    // Statements run right after a connection opens: how long one statement may wait for a
    // lock, and where the server allows it, how long it may run.
    virtual QStringList sessionTimeoutSql(int milliseconds) const = 0;
    // Statements that move the rows of `from` satisfying `condition` into the named `columns`
    // of `to`, each row exactly once however many sessions run them at the same moment. Every
    // statement takes the condition's parameters; the last one's row count is the rows moved.
    // The plain form, a copy and then a delete, is safe only where the transaction holds the rows.
    virtual QStringList moveRowsSql(const QString& from, const QString& to, const QStringList& columns,
                                    const QString& condition) const;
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
