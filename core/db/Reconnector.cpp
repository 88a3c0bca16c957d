#include "core/db/Reconnector.h"

#include "core/db/ConnectTimeouts.h"
#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/LostConnections.h"
#include "core/db/SharedConnection.h"
#include "core/settings/ProgramOptions.h"
#include "util/Log.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QThread>

namespace gp::db {
namespace {

// Runs in the worker thread: a login of its own with the settings of `connectionName`, made
// and dropped there (a QtSql connection belongs to the thread that made it).
bool serverAnswers(const QString& connectionName)
{
    const QString probeName = connectionName + QStringLiteral("-probe-") +
                              QString::number(reinterpret_cast<quintptr>(QThread::currentThread()));
    bool answered = false;
    {
        QSqlDatabase probe = QSqlDatabase::cloneDatabase(connectionName, probeName);
        // The whole database timeout, whatever bound the last login on the screen's thread had.
        const int timeout = settings::databaseTimeoutMs();
        probe.setConnectOptions(connectTimeoutOptions(probe.driverName(), timeout, timeout));
        answered = probe.open();
        probe.close();
    }
    QSqlDatabase::removeDatabase(probeName);
    return answered;
}

// How much longer than its login a probe may take to report.
constexpr int kProbeMarginMs = 1000;

// The connection is in use as it is: not marked lost, and open.
bool soundConnection(const QString& connectionName)
{
    return !connectionMarkedLost(connectionName) && QSqlDatabase::database(connectionName, false).isOpen();
}

} // namespace

Reconnector::Reconnector(const QString& connectionName, QObject* parent)
    : QObject(parent), m_connectionName(connectionName)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Reconnector::attempt);
}

Reconnector::~Reconnector()
{
    stop();
    if (m_probe) {
        disconnect(m_probe, nullptr, this, nullptr);
        // The probe's login ends within the login timeout; its thread must not outlive its owner.
        m_probe->wait();
        delete m_probe.data();
    }
}

QString Reconnector::connectionName() const
{
    return m_connectionName.isEmpty() ? sharedConnectionName() : m_connectionName;
}

void Reconnector::start()
{
    if (m_retrying)
        return;
    m_retrying = true;
    m_backoff.reset();
    scheduleNext();
}

void Reconnector::stop()
{
    m_retrying = false;
    m_timer.stop();
}

void Reconnector::attemptNow()
{
    if (!m_retrying || m_probe)
        return;
    m_timer.stop();
    attempt();
}

void Reconnector::scheduleNext()
{
    if (!m_retrying)
        return;
    const int pause = m_backoff.nextPauseMs();
    m_timer.start(pause);
    Q_EMIT retryScheduled(pause);
}

void Reconnector::attempt()
{
    if (!m_retrying || m_probe)
        return;
    const QString name = connectionName();
    if (soundConnection(name)) {
        succeed();
        return;
    }
    // A server found silent stays so while the probe finds out: touches must not try a login meanwhile.
    const int timeout = settings::databaseTimeoutMs();
    if (m_foundSilent || connectionSilent(name))
        markConnectionSilent(name, timeout + kProbeMarginMs);
    m_answered = std::make_shared<std::atomic<bool>>(false);
    m_probeTime.start();
    m_probe = QThread::create([name, answered = m_answered] { answered->store(serverAnswers(name)); });
    connect(m_probe, &QThread::finished, this, &Reconnector::probeFinished);
    m_probe->start();
}

void Reconnector::probeFinished()
{
    QThread* done = m_probe;
    m_probe = nullptr;
    done->deleteLater();
    if (!m_retrying)
        return;
    const QString name = connectionName();
    // A touch may have reopened the connection while the probe ran: a sound one is kept, whatever the
    // probe found when it began.
    if (soundConnection(name)) {
        succeed();
        return;
    }
    if (!m_answered->load()) {
        // A login that ran into its bound met a server that does not answer: touches meanwhile fail
        // at once instead of each waiting that long, until the next attempt has been made.
        const int timeout = settings::databaseTimeoutMs();
        const bool silent = loginRanIntoBound(m_probeTime.elapsed(), timeout);
        m_foundSilent = silent;
        scheduleNext();
        if (silent)
            markConnectionSilent(name, m_timer.remainingTime() + timeout);
        return;
    }
    m_foundSilent = false;
    try {
        reopenDatabase(name);
    } catch (const DbError& e) {
        qWarning().noquote() << "gatepass: reconnecting failed:" << e.description();
        scheduleNext();
        return;
    }
    succeed();
}

void Reconnector::succeed()
{
    log::event(QStringLiteral("database connection back"));
    stop();
    m_backoff.reset();
    m_foundSilent = false;
    Q_EMIT reconnected();
}

} // namespace gp::db
