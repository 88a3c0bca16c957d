#include "core/db/Dialect.h"

namespace gp::db {
namespace {

class SqlServerDialect final : public Dialect
{
public:
    Backend backend() const override { return Backend::SqlServer; }
    QString serverClockQuery() const override { return QStringLiteral("SELECT GETDATE() AS 'TGLSERVER'"); }
    QString dateText103(const QString& expr, const QString& varcharWord) const override
    {
        return QStringLiteral("CONVERT(%1(10),%2,103)").arg(varcharWord, expr);
    }
    QString firstCharIsDigit(const QString& expr) const override
    {
        return QStringLiteral("LEFT(%1,1) LIKE '[0123456789]'").arg(expr);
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
};

class PostgresDialect final : public Dialect
{
public:
    Backend backend() const override { return Backend::Postgres; }
    QString serverClockQuery() const override { return QStringLiteral("SELECT LOCALTIMESTAMP AS TGLSERVER"); }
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
