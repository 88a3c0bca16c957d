#include "core/db/Dialect.h"

namespace gp::db {
namespace {

// ODBC reports every diagnostic record of a failure, their native codes joined by ';'.
QStringList nativeCodes(const QString& nativeCode)
{
    return nativeCode.split(u';', Qt::SkipEmptyParts);
}

class SqlServerDialect final : public Dialect
{
public:
    Backend backend() const override { return Backend::SqlServer; }
    QString serverClockQuery() const override { return QStringLiteral("SELECT GETDATE() AS 'TGLSERVER'"); }
    QString serverUtcClockQuery() const override { return QStringLiteral("SELECT GETUTCDATE() AS 'TGLSERVER'"); }
    // Style 120 (yyyy-mm-dd hh:mi:ss) both ways: the same under every language and DATEFORMAT.
    QString serverStampSql() const override
    {
        return QStringLiteral("CONVERT(DATETIME, CONVERT(VARCHAR(19), GETDATE(), 120), 120)");
    }
    QString dateText103(const QString& expr, const QString& varcharWord) const override
    {
        return QStringLiteral("CONVERT(%1(10),%2,103)").arg(varcharWord, expr);
    }
    QString firstCharIsDigit(const QString& expr) const override
    {
        return QStringLiteral("LEFT(%1,1) LIKE '[0123456789]'").arg(expr);
    }
    // The server's own comparison already ignores trailing blanks, and keeps an index usable.
    QString equalsIgnoringTrailingBlanks(const QString& column) const override
    {
        return QStringLiteral("%1 = ?").arg(column);
    }
    QString limitPrefix(int n) const override { return QStringLiteral("TOP %1 ").arg(n); }
    QString limitSuffix(int) const override { return QString(); }
    QString dateTimeType() const override { return QStringLiteral("DATETIME"); }
    QString booleanType() const override { return QStringLiteral("BIT"); }
    QString smallIntType() const override { return QStringLiteral("TINYINT"); }
    QString longTextType() const override { return QStringLiteral("VARCHAR(MAX)"); }
    QString binaryType() const override { return QStringLiteral("IMAGE"); }
    QString addGeneratePasswordSql() const override
    {
        return QStringLiteral("ALTER TABLE GENERATE ADD password VARCHAR(255)");
    }
    QString lockedSelect(const QString& columns, const QString& table, const QString& condition) const override
    {
        return QStringLiteral("SELECT %1 FROM %2 WITH (UPDLOCK, HOLDLOCK) WHERE %3").arg(columns, table, condition);
    }
    // 1205: chosen as deadlock victim. 1222 (lock request time out) is the lock timeout itself.
    bool isTransientConflict(const QString& nativeCode) const override
    {
        return nativeCodes(nativeCode).contains(QStringLiteral("1205"));
    }
    bool isMissingTable(const QString& nativeCode, const QString&) const override
    {
        return nativeCodes(nativeCode).contains(QStringLiteral("208"));
    }
    QStringList sessionTimeoutSql(int milliseconds) const override
    {
        return {QStringLiteral("SET LOCK_TIMEOUT %1").arg(milliseconds)};
    }
    // The first statement locks the rows to move, and the range they lie in, until the
    // transaction ends: a second session's first statement waits and then finds them gone. (A
    // DELETE ... OUTPUT INTO would refuse a history table that has triggers or foreign keys,
    // and that table belongs to the finance applications.) COUNT(*) makes the server read every
    // such row before it answers.
    QStringList moveRowsSql(const QString& from, const QString& to, const QStringList& columns,
                            const QString& condition) const override
    {
        return QStringList{lockedSelect(QStringLiteral("COUNT(*)"), from, condition)} +
               Dialect::moveRowsSql(from, to, columns, condition);
    }
};

class SqliteDialect final : public Dialect
{
public:
    Backend backend() const override { return Backend::Sqlite; }
    // Same ISO form QtSql binds a QDateTime as, so stored and server times compare alike.
    QString serverClockQuery() const override
    {
        return QStringLiteral("SELECT strftime('%Y-%m-%dT%H:%M:%f','now','localtime') AS TGLSERVER");
    }
    QString serverUtcClockQuery() const override
    {
        return QStringLiteral("SELECT strftime('%Y-%m-%dT%H:%M:%f','now') AS TGLSERVER");
    }
    QString serverStampSql() const override
    {
        return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S.000','now','localtime')");
    }
    QString dateText103(const QString& expr, const QString&) const override
    {
        return QStringLiteral("strftime('%d/%m/%Y',%1)").arg(expr);
    }
    QString firstCharIsDigit(const QString& expr) const override
    {
        return QStringLiteral("substr(%1,1,1) GLOB '[0-9]'").arg(expr);
    }
    QString dateTimeType() const override { return QStringLiteral("DATETIME"); }
    QString booleanType() const override { return QStringLiteral("BOOLEAN"); }
    QString smallIntType() const override { return QStringLiteral("INTEGER"); }
    QString longTextType() const override { return QStringLiteral("TEXT"); }
    QString binaryType() const override { return QStringLiteral("BLOB"); }
    // Takes the write lock at once: a transaction that read first and then wanted to write
    // could only fail, never wait, when another connection wrote meanwhile. Holding the whole
    // database also makes the plain copy-then-delete history move safe here.
    QString beginWriteSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QStringList sessionTimeoutSql(int milliseconds) const override
    {
        return {QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds)};
    }
    // SQLite gives the general result code 1 for every such error; only its text tells them apart.
    bool isMissingTable(const QString&, const QString& driverText) const override
    {
        return driverText.contains(QLatin1String("no such table"), Qt::CaseInsensitive);
    }
};

class PostgresDialect final : public Dialect
{
public:
    Backend backend() const override { return Backend::Postgres; }
    QString serverClockQuery() const override { return QStringLiteral("SELECT LOCALTIMESTAMP AS TGLSERVER"); }
    QString serverUtcClockQuery() const override
    {
        return QStringLiteral("SELECT CURRENT_TIMESTAMP AT TIME ZONE 'UTC' AS TGLSERVER");
    }
    // Cut to the second, not rounded, as the station's "yyyy-mm-dd hh:mm:ss" form reads it.
    QString serverStampSql() const override { return QStringLiteral("date_trunc('second', LOCALTIMESTAMP)"); }
    QString dateText103(const QString& expr, const QString&) const override
    {
        return QStringLiteral("to_char(%1,'DD/MM/YYYY')").arg(expr);
    }
    QString firstCharIsDigit(const QString& expr) const override
    {
        return QStringLiteral("LEFT(%1,1) SIMILAR TO '[0-9]'").arg(expr);
    }
    QString dateTimeType() const override { return QStringLiteral("TIMESTAMP"); }
    QString booleanType() const override { return QStringLiteral("BOOLEAN"); }
    QString smallIntType() const override { return QStringLiteral("SMALLINT"); }
    QString longTextType() const override { return QStringLiteral("TEXT"); }
    QString binaryType() const override { return QStringLiteral("BYTEA"); }
    QString lockedSelect(const QString& columns, const QString& table, const QString& condition) const override
    {
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE").arg(columns, table, condition);
    }
    // A row lock cannot hold a row that is not there yet; an advisory lock on its name can.
    QString nameLockSql() const override { return QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"); }
    QString transactionLockWaitSql(int milliseconds) const override
    {
        return QStringLiteral("SET LOCAL lock_timeout = %1").arg(milliseconds);
    }
    // 40001 serialization_failure, 40P01 deadlock_detected.
    bool isTransientConflict(const QString& nativeCode) const override
    {
        return nativeCode == QLatin1String("40001") || nativeCode == QLatin1String("40P01");
    }
    bool isMissingTable(const QString& nativeCode, const QString&) const override
    {
        return nativeCode == QLatin1String("42P01");
    }
    QStringList sessionTimeoutSql(int milliseconds) const override
    {
        return {QStringLiteral("SET lock_timeout = %1").arg(milliseconds),
                QStringLiteral("SET statement_timeout = %1").arg(milliseconds)};
    }
    // The delete hands each row it removes to the insert; a second session deleting at the
    // same moment waits for the first and then finds those rows gone.
    QStringList moveRowsSql(const QString& from, const QString& to, const QStringList& columns,
                            const QString& condition) const override
    {
        const QString list = columns.join(QStringLiteral(", "));
        return {QStringLiteral("WITH moved AS (DELETE FROM %1 WHERE %2 RETURNING %3) "
                               "INSERT INTO %4 (%3) SELECT %3 FROM moved")
                    .arg(from, condition, list, to)};
    }
};

} // namespace

QString Dialect::limitPrefix(int) const
{
    return QString();
}

QString Dialect::limitSuffix(int n) const
{
    return QStringLiteral(" LIMIT %1").arg(n);
}

QString Dialect::lockedSelect(const QString& columns, const QString& table, const QString& condition) const
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, table, condition);
}

QStringList Dialect::moveRowsSql(const QString& from, const QString& to, const QStringList& columns,
                                 const QString& condition) const
{
    const QString list = columns.join(QStringLiteral(", "));
    return {QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4").arg(to, list, from, condition),
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(from, condition)};
}

bool Dialect::isTransientConflict(const QString&) const
{
    return false;
}

QDateTime Dialect::toDateTime(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QDateTime();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    QString text = value.toString().trimmed();
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

QString Dialect::createGenerateSql() const
{
    if (isSqlServer())
        return QStringLiteral("CREATE TABLE GENERATE ") +
               QStringLiteral("(USERID VARCHAR(30), MYKEY VARCHAR(10), NMKOMPUTER VARCHAR(30), STATUS VARCHAR(3), ") +
               QStringLiteral("TGL_IN DATETIME, TGL_OUT DATETIME)");
    return QStringLiteral("CREATE TABLE GENERATE (USERID VARCHAR(30), MYKEY VARCHAR(10), NMKOMPUTER VARCHAR(30), "
                          "STATUS VARCHAR(3), TGL_IN %1, TGL_OUT %1)")
        .arg(dateTimeType());
}

QString Dialect::createDaftaraoSql() const
{
    if (isSqlServer())
        return QStringLiteral("CREATE TABLE DAFTARAO ") +
               QStringLiteral("(KODEAO CHAR(5), KETERANGAN VARCHAR(25), TGL_IN DATETIME)");
    return QStringLiteral("CREATE TABLE DAFTARAO (KODEAO CHAR(5), KETERANGAN VARCHAR(25), TGL_IN %1)")
        .arg(dateTimeType());
}

QString Dialect::addGeneratePasswordSql() const
{
    return QStringLiteral("ALTER TABLE GENERATE ADD COLUMN password VARCHAR(255)");
}

const Dialect& sqlServerDialect()
{
    static const SqlServerDialect d;
    return d;
}

const Dialect& sqliteDialect()
{
    static const SqliteDialect d;
    return d;
}

const Dialect& postgresDialect()
{
    static const PostgresDialect d;
    return d;
}

const Dialect& dialectFor(const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return sqliteDialect();
    if (driver == QLatin1String("QPSQL"))
        return postgresDialect();
    return sqlServerDialect();
}

} // namespace gp::db
