#include "core/db/Query.h"

#include "core/db/ConnectTimeouts.h"
#include "core/db/Connection.h"
#include "core/db/ConnectionLoss.h"
#include "core/db/Dialect.h"
#include "core/db/LostConnections.h"
#include "core/db/StatementWatchdog.h"
#include "core/settings/ProgramOptions.h"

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
const QString kNoAnswer = QStringLiteral("Server database tidak menjawab");

// A connection whose server went away is reopened first; while the server cannot be reached
// this raises at once (connectionLost()), before anything is sent. One whose server did not
// answer at all is not tried again here until its silent mark ends.
// PostgreSQL's driver reads a forward-only result row by row from the socket as the caller steps through it, after
// exec() has returned and its watch has ended; a link that falls silent in the middle of a result would then hold
// the caller for as long as it stays silent. Its results are taken whole inside the watched exec() instead.
bool readsRowsLater(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

void requireUsable(const QSqlDatabase& db, const QString& sql)
{
    if (connectionSilent(db.connectionName()))
        throw DbError(kNoAnswer, sql, true);
    if (connectionMarkedLost(db.connectionName()))
        reopenDatabase(db.connectionName());
    if (!db.isOpen()) {
        const bool lost = connectionWasOpened(db.connectionName());
        if (lost)
            markConnectionLost(db.connectionName());
        throw DbError(kNotOpen, sql, lost);
    }
}

// The ODBC driver bounds its own waits; a failure that took as long as a server that never
// answers costs it is taken for one.
bool odbcGotNoAnswer(const QSqlDatabase& db, const StatementWatchdog* watch)
{
    if (!watch || db.driverName() != QLatin1String("QODBC"))
        return false;
    const qint64 bound = odbcNoAnswerMs(settings::odbcDriverName(), settings::databaseTimeoutMs());
    return bound > 0 && watch->elapsedMs() >= bound;
}

// A failure that leaves the connection closed (libpq's "server closed the connection" carries
// no code) is a lost connection as much as one whose code says so. One whose watchdog cut the
// link, or whose driver gave up waiting for any answer, met a server that did not answer.
[[noreturn]] void fail(const QSqlError& error, const QString& sql, const QSqlDatabase& db,
                       const StatementWatchdog* watch = nullptr)
{
    if (watch && (watch->fired() || odbcGotNoAnswer(db, watch))) {
        markConnectionSilent(db.connectionName(), settings::databaseTimeoutMs());
        throw DbError(kNoAnswer, sql, true);
    }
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
    query.setForwardOnly(!readsRowsLater(db));
    const StatementWatchdog watch(db, StatementWatchdog::boundMs());
    if (!query.prepare(sql))
        fail(query.lastError(), sql, db, &watch);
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
        query.setForwardOnly(!readsRowsLater(db));
        const StatementWatchdog watch(db, StatementWatchdog::boundMs());
        if (!query.exec(sql))
            fail(query.lastError(), sql, db, &watch);
        return query;
    }
    QSqlQuery query = prepare(sql, params, db);
    const StatementWatchdog watch(db, StatementWatchdog::boundMs());
    if (!query.exec())
        fail(query.lastError(), sql, db, &watch);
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
    if (!begin.isEmpty()) {
        execute(begin, {}, m_db);
    } else {
        const StatementWatchdog watch(m_db, StatementWatchdog::boundMs());
        if (!m_db.transaction())
            fail(m_db.lastError(), QStringLiteral("BEGIN TRANSACTION"), m_db, &watch);
    }
    m_open = true;
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    if (!m_open)
        return;
    bool committed = false;
    QSqlError error;
    {
        const StatementWatchdog watch(m_db, StatementWatchdog::boundMs());
        committed = m_db.commit();
        if (!committed && (watch.fired() || odbcGotNoAnswer(m_db, &watch))) {
            m_open = false;
            fail(m_db.lastError(), QStringLiteral("COMMIT"), m_db, &watch);
        }
    }
    if (!committed) {
        error = m_db.lastError();
        rollback();
        fail(error, QStringLiteral("COMMIT"), m_db);
    }
    m_open = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    // A rollback on a link that went silent would wait as long as any statement; its session ends then.
    const StatementWatchdog watch(m_db, StatementWatchdog::boundMs());
    m_db.rollback();
    if (watch.fired() || odbcGotNoAnswer(m_db, &watch))
        markConnectionSilent(m_db.connectionName(), settings::databaseTimeoutMs());
}

} // namespace gp::db
