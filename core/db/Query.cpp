#include "core/db/Query.h"

#include "core/db/Dialect.h"

#include <QSqlDriver>
#include <QSqlError>

namespace gp::db {
namespace {

// libpq passes text parameters as C strings: a NUL would silently cut the value short.
void refuseNulForPostgres(const QSqlDatabase& db, const QVariant& value, const QString& sql)
{
    if (db.driverName() != QLatin1String("QPSQL") || value.metaType().id() != QMetaType::QString)
        return;
    if (value.toString().contains(QChar(u'\0')))
        throw DbError(QStringLiteral("Teks berisi karakter NUL yang tidak dapat disimpan PostgreSQL"), sql);
}

} // namespace

QSqlQuery prepare(const QString& sql, const QVariantList& params, const QSqlDatabase& db)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("Koneksi database tidak terbuka"), sql);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(query.lastError(), sql);
    for (const QVariant& value : params) {
        refuseNulForPostgres(db, value, sql);
        query.addBindValue(value);
    }
    return query;
}

void exec(QSqlQuery& query)
{
    if (!query.exec())
        throw DbError(query.lastError(), query.lastQuery());
}

QSqlQuery execute(const QString& sql, const QVariantList& params, const QSqlDatabase& db)
{
    if (params.isEmpty()) {
        // Nothing to bind: run the text directly. PostgreSQL cannot prepare DDL statements.
        if (!db.isOpen())
            throw DbError(QStringLiteral("Koneksi database tidak terbuka"), sql);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql))
            throw DbError(query.lastError(), sql);
        return query;
    }
    QSqlQuery query = prepare(sql, params, db);
    exec(query);
    return query;
}

QVariant scalar(const QString& sql, const QVariantList& params, const QSqlDatabase& db)
{
    QSqlQuery query = execute(sql, params, db);
    return query.next() ? query.value(0) : QVariant();
}

void requireIdentifier(const QString& name)
{
    bool ok = !name.isEmpty() && !name.at(0).isDigit();
    for (const QChar c : name)
        ok = ok && (c.isLetterOrNumber() || c == u'_') && c.unicode() < 128;
    if (!ok)
        throw DbError(QStringLiteral("Nama tabel atau kolom tidak valid"), name);
}

Transaction::Transaction(const QSqlDatabase& db) : m_db(db)
{
    const QString begin = dialectFor(m_db).beginWriteSql();
    if (!begin.isEmpty())
        execute(begin, {}, m_db);
    else if (!m_db.transaction())
        throw DbError(m_db.lastError(), QStringLiteral("BEGIN TRANSACTION"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_open)
        return;
    if (!m_db.commit()) {
        const QSqlError error = m_db.lastError();
        m_db.rollback();
        m_open = false;
        throw DbError(error, QStringLiteral("COMMIT"));
    }
    m_open = false;
}

void Transaction::rollback()
{
    if (m_open)
        m_db.rollback();
    m_open = false;
}

} // namespace gp::db
