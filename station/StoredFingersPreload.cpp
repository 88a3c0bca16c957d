/*
 * Fills the template import cache from one background thread that uses its own clone of the
 * caller's connection. Starting, cancelling and destroying all join the previous thread first, so
 * at most one runs. Two atomic flags link the sides: one asks it to stop, the other tells that
 * joining will hardly block.
 */
#include "station/StoredFingersPreload.h"

#include "core/db/ConnectTimeouts.h"
#include "core/db/DbError.h"
#include "core/db/LostConnections.h"
#include "core/settings/ProgramOptions.h"
#include "station/StoredFingers.h"

#include <QDebug>
#include <QSqlError>
#include <QThread>

namespace gp::station {

namespace {

// Runs in the preload's thread: a login of its own with the settings of `source`, made and dropped there (a QtSql
// connection belongs to the thread that made it).
void preload(Department department, const QString& source, const std::atomic<bool>& cancelled,
             std::atomic<bool>& finished)
{
    const QString name =
        source + QStringLiteral("-preload-") + QString::number(reinterpret_cast<quintptr>(QThread::currentThread()));
    {
        // This block destroys the handle and its queries before removeDatabase, which needs the
        // connection unused.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
        const int timeout = settings::databaseTimeoutMs();
        db.setConnectOptions(db::connectTimeoutOptions(db.driverName(), timeout, timeout));
        try {
            if (!db.open())
                throw db::DbError(db.lastError().text(), QString());
            // The returned rows are dropped; only the cached imports matter.
            readStoredFingers(department, db, &cancelled);
        } catch (const std::exception& e) {
            qWarning().noquote() << "gatepass: the stored fingers are read at the first touch instead:" << e.what();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    finished = true;
}

} // namespace

StoredFingersPreload::~StoredFingersPreload()
{
    cancel();
}

void StoredFingersPreload::start(Department department, const QSqlDatabase& db)
{
    cancel();
    if (!db.isOpen() || db::connectionMarkedLost(db.connectionName()))
        return;
    // Reset only after the join above, or the old thread could miss its cancellation.
    m_cancelled = false;
    m_finished = false;
    m_thread = std::thread(preload, department, db.connectionName(), std::cref(m_cancelled), std::ref(m_finished));
}

void StoredFingersPreload::wait()
{
    // False before any start and after a join, so repeated calls do nothing.
    if (m_thread.joinable())
        m_thread.join();
}

void StoredFingersPreload::joinIfFinished()
{
    if (m_finished)
        wait();
}

void StoredFingersPreload::cancel()
{
    // A login or query under way is not interrupted; the join lasts until it returns.
    m_cancelled = true;
    wait();
}

} // namespace gp::station
