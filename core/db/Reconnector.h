#pragma once
// Brings a lost connection back in the background. After start() it waits the backoff's pause
// on a timer (the event loop keeps running), asks a worker thread whether the server answers a
// fresh login of the same settings (a login to a host that does not answer can take the whole
// login timeout, which must not freeze a screen), and only then reopens the connection itself
// (close + open of the same named connection, reopenDatabase), which is quick once the server
// answers. It retries until that succeeds and then emits reconnected().
//
//   db::Reconnector reconnector;                  // follows the shared connection gConn
//   connect(&reconnector, &db::Reconnector::reconnected, this, &Station::connectionBack);
//   ... catch (const db::DbError& e) { if (e.connectionLost()) reconnector.start(); }

#include "core/db/ReconnectBackoff.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

class QThread;

namespace gp::db {

class Reconnector : public QObject
{
    Q_OBJECT
public:
    // `connectionName` empty: the shared connection, whatever name it has when an attempt runs.
    explicit Reconnector(const QString& connectionName = QString(), QObject* parent = nullptr);
    ~Reconnector() override;

    // Starts retrying unless it already does; the first attempt follows the first pause.
    void start();
    void stop();
    // While retrying: the next attempt now, unless one runs already (a touch wants to know).
    void attemptNow();
    bool retrying() const { return m_retrying; }
    // Pauses between attempts (tests shorten them).
    void setBackoff(const ReconnectBackoff& backoff) { m_backoff = backoff; }
Q_SIGNALS:
    // The next attempt waits `pauseMs`.
    void retryScheduled(int pauseMs);
    // The connection is open again (also when another caller reopened it meanwhile).
    void reconnected();

private:
    QString connectionName() const;
    void scheduleNext();
    void attempt();
    void probeFinished();
    void succeed();

    QString m_connectionName;
    ReconnectBackoff m_backoff;
    QTimer m_timer;
    bool m_retrying = false;
    QPointer<QThread> m_probe;
    std::shared_ptr<std::atomic<bool>> m_answered;
    QElapsedTimer m_probeTime;
    // The last probe met a server that did not answer: the next attempt keeps touches off the
    // connection while it probes, even when a late timer let the mark lapse meanwhile.
    bool m_foundSilent = false;
};

} // namespace gp::db
