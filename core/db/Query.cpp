#include "core/db/Query.h"

#include "core/db/Connection.h"
#include "core/db/ConnectionLoss.h"
#include "core/db/Dialect.h"
#include "core/db/LostConnections.h"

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

const QString kNotOpen = QStringLiteral("Koneksi database tidak terbuka");

// A connection whose server went away is reopened first; while the server cannot be reached
// this raises at once (connectionLost()), before anything is sent.
void requireUsable(const QSqlDatabase& db, const QString& sql)
{
    if (connectionMarkedLost(db.connectionName()))
        reopenDatabase(db.connectionName());
    if (!db.isOpen()) {
        const bool lost = connectionWasOpened(db.connectionName());
        if (lost)
            markConnectionLost(db.connectionName());
        throw DbError(kNotOpen, sql, lost);
    }
}

// A failure that leaves the connection closed (libpq's "server closed the connection" carries
// no code) is a lost connection as much as one whose code says so.
[[noreturn]] void fail(const QSqlError& error, const QString& sql, const QSqlDatabase& db)
{
    const bool lost = isConnectionLoss(error, db.driverName()) || !db.isOpen();
    if (lost)
        markConnectionLost(db.connectionName());
    throw DbError(error, sql, lost);
}

} // namespace

QSqlQuery prepare(const QString& sql, const QVariantList& params, const QSqlDatabase& db)
{
    requireUsable(db, sql);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query.lastError(), sql, db);
    for (const QVariant& value : params) {
        refuseNulForPostgres(db, value, sql);
        query.addBindValue(value);
    }
    return query;
}

QSqlQuery execute(const QString& sql, const QVariantList& params, const QSqlDatabase& db)
{
    if (params.isEmpty()) {
        // Nothing to bind: run the text directly. PostgreSQL cannot prepare DDL statements.
        requireUsable(db, sql);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql))
            fail(query.lastError(), sql, db);
        return query;
    }
    QSqlQuery query = prepare(sql, params, db);
    if (!query.exec())
        fail(query.lastError(), sql, db);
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
    requireUsable(m_db, QStringLiteral("BEGIN TRANSACTION"));
    const QString begin = dialectFor(m_db).beginWriteSql();
    if (!begin.isEmpty())
        execute(begin, {}, m_db);
    else if (!m_db.transaction())
        fail(m_db.lastError(), QStringLiteral("BEGIN TRANSACTION"), m_db);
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
        fail(error, QStringLiteral("COMMIT"), m_db);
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
