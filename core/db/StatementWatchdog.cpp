#include "core/db/StatementWatchdog.h"

#include "core/db/WaitBudget.h"
#include "core/settings/ProgramOptions.h"

#include <QSqlDriver>
#include <QVariant>

#ifdef GATEPASS_HAVE_LIBPQ
#include <libpq-fe.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace gp::db {
namespace {

using Clock = std::chrono::steady_clock;

// The socket of an open PostgreSQL session, or -1.
int socketOf(const QSqlDatabase& db)
{
#ifdef GATEPASS_HAVE_LIBPQ
    if (db.driverName() != QLatin1String("QPSQL") || !db.isOpen() || !db.driver())
        return -1;
    const QVariant handle = db.driver()->handle();
    // The driver names the handle by libpq's own struct tag.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return -1;
    PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
    return conn ? PQsocket(conn) : -1;
#else
    Q_UNUSED(db);
    return -1;
#endif
}

void cutLink(int fd)
{
#ifdef GATEPASS_HAVE_LIBPQ
    // shutdown, not close: the driver still owns the descriptor, and its blocked read ends at once.
    ::shutdown(fd, SHUT_RDWR);
#else
    Q_UNUSED(fd);
#endif
}

struct Watch {
    Clock::time_point deadline;
    int fd = -1;
    std::shared_ptr<std::atomic<bool>> fired;
};

// One thread for every watch of the process. A watch is cut while its owner still holds it (the
// owner removes it under the same lock), so the descriptor is still the session's.
class Watcher
{
public:
    static Watcher& instance()
    {
        // Never destroyed: the thread may still wait when the process ends.
        static Watcher* watcher = new Watcher;
        return *watcher;
    }

    quint64 add(const Watch& watch)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const quint64 id = ++m_lastId;
        m_watches.emplace(id, watch);
        m_wake.notify_one();
        return id;
    }

    void remove(quint64 id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_watches.erase(id);
    }

    // `fired` read once no cut is under way: a cut and its mark are made under the same lock.
    bool firedSettled(const std::atomic<bool>& fired)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return fired.load();
    }

private:
    Watcher()
    {
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            auto next = Clock::time_point::max();
            const auto now = Clock::now();
            for (auto it = m_watches.begin(); it != m_watches.end();) {
                if (it->second.deadline <= now) {
                    cutLink(it->second.fd);
                    it->second.fired->store(true);
                    it = m_watches.erase(it);
                } else {
                    next = std::min(next, it->second.deadline);
                    ++it;
                }
            }
            if (next == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Watch> m_watches;
    quint64 m_lastId = 0;
};

} // namespace

StatementWatchdog::StatementWatchdog(const QSqlDatabase& db, qint64 milliseconds)
{
    m_armed.start();
    const int fd = socketOf(db);
    if (fd < 0)
        return;
    m_fired = std::make_shared<std::atomic<bool>>(false);
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max<qint64>(0, milliseconds));
    m_id = Watcher::instance().add(Watch{deadline, fd, m_fired});
}

bool StatementWatchdog::fired() const
{
    return m_fired && Watcher::instance().firedSettled(*m_fired);
}

StatementWatchdog::~StatementWatchdog()
{
    if (m_id != 0)
        Watcher::instance().remove(m_id);
}

qint64 StatementWatchdog::boundMs()
{
    const qint64 own = qint64(settings::databaseTimeoutMs()) + kAnswerSlackMs;
    const qint64 budget = WaitBudget::remainingMs();
    return budget < 0 ? own : std::max<qint64>(kShortestBoundMs, std::min(own, budget));
}

} // namespace gp::db
