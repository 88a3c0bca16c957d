#pragma once
// A bound on one wait for the server that the server cannot enforce itself. When the link to it
// goes silent (a router or proxy that takes the data and passes nothing on), a statement waits
// for an answer that never comes, and neither the server's statement_timeout nor TCP notices.
// While a watch is armed, a thread of its own cuts the connection's socket at the deadline: the
// driver's call then fails at once, as for a connection the server closed, and the caller counts
// the connection as lost. Only PostgreSQL sessions are watched: SQLite has no link, and the ODBC
// driver ends its own waits (its connection and query timeouts).
//
//   db::StatementWatchdog watch(db, db::StatementWatchdog::boundMs());
//   const bool done = query.exec();
//   if (!done && watch.fired()) ... the server did not answer in time

#include <QElapsedTimer>
#include <QSqlDatabase>

#include <atomic>
#include <memory>

namespace gp::db {

class StatementWatchdog
{
public:
    // How much longer than the database timeout a call may take before its link is cut: the server
    // ends a statement at the timeout itself, and its answer needs a moment to arrive.
    static constexpr int kAnswerSlackMs = 500;
    // Even a call that starts with the budget spent gets this long: a sound server answers in it,
    // and cutting a sound session would cost the next touch a login.
    static constexpr int kShortestBoundMs = 250;

    // Arms a watch on `db` that fires `milliseconds` from now (at once when 0 or less).
    StatementWatchdog(const QSqlDatabase& db, qint64 milliseconds);
    ~StatementWatchdog();
    StatementWatchdog(const StatementWatchdog&) = delete;
    StatementWatchdog& operator=(const StatementWatchdog&) = delete;

    // The deadline passed and the link was cut. The driver's call returns the moment the socket is
    // cut, possibly before the watcher thread has recorded it; this waits for the watcher to finish
    // a cut it is making, so a call cut by the watch is always told apart from a link that failed.
    bool fired() const;
    // Since the watch was armed (for drivers that bound their own waits).
    qint64 elapsedMs() const { return m_armed.elapsed(); }

    // The bound of one call: the database timeout and the slack, or what is left of the wait
    // budget of the work running on this thread (WaitBudget) when that is less, but never less
    // than kShortestBoundMs.
    static qint64 boundMs();

private:
    QElapsedTimer m_armed;
    quint64 m_id = 0;
    std::shared_ptr<std::atomic<bool>> m_fired;
};

} // namespace gp::db
