/*
 * Counts failures and, at the limit, runs a one-second timer until the pause is over.
 * m_secondsLeft doubles as the paused state, so it must return to 0 before ended is emitted.
 */
#include "station/FailedTouchPause.h"

#include "core/settings/ProgramOptions.h"

namespace gp::station {

FailedTouchPause::FailedTouchPause(QObject* parent) : QObject(parent)
{
    m_timer.setObjectName(QStringLiteral("FailedTouchPause"));
    m_timer.setInterval(kSecondMs);
    connect(&m_timer, &QTimer::timeout, this, &FailedTouchPause::tick);
}

void FailedTouchPause::loadOptions()
{
    setLimits(settings::maxFailedTouches(), settings::failedTouchPauseSeconds());
}

void FailedTouchPause::setLimits(int maxFailures, int pauseSeconds)
{
    // Read first, because stop clears the seconds that paused looks at.
    const bool wasPaused = paused();
    stop();
    m_maxFailures = maxFailures;
    m_pauseSeconds = pauseSeconds;
    if (wasPaused)
        Q_EMIT ended();
}

void FailedTouchPause::recordFailure()
{
    if (!enabled() || paused())
        return;
    if (++m_failures < m_maxFailures)
        return;
    m_failures = 0;
    m_secondsLeft = m_pauseSeconds;
    m_timer.start();
    Q_EMIT countdown(m_secondsLeft);
}

void FailedTouchPause::tick()
{
    // A pause of 3 emits countdown 3 at the start, then 2 and 1, and ended on the third tick.
    if (--m_secondsLeft > 0) {
        Q_EMIT countdown(m_secondsLeft);
        return;
    }
    stop();
    Q_EMIT ended();
}

void FailedTouchPause::stop()
{
    m_timer.stop();
    m_secondsLeft = 0;
    m_failures = 0;
}

} // namespace gp::station
