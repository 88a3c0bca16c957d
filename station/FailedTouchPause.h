#pragma once
// The pause a station takes after repeated failed identifications: after `maxFailures` failed
// attempts in a row the station ignores touches for `pauseSeconds` seconds, counting down once a
// second. A successful identification starts the count again; poor scans are neither (the caller
// reports only attempts that reached the comparison). This bounds how many tries a stranger gets
// with ten fingers, the limit on consecutive biometric failures of NIST SP 800-63B.
//
//   FailedTouchPause pause;
//   pause.loadOptions();                   // "Options" MaxFailedTouches, FailedTouchPause
//   pause.recordFailure();                 // the fifth in a row emits countdown(30)
//   if (pause.paused()) return;            // touches are ignored meanwhile
//
// Either limit 0 turns the pause off. The countdown timer is exposed so that tests run a second
// in milliseconds.

#include <QObject>
#include <QTimer>

namespace gp::station {

class FailedTouchPause : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultMaxFailures = 5;
    static constexpr int kDefaultPauseSeconds = 30;
    static constexpr int kSecondMs = 1000;

    explicit FailedTouchPause(QObject* parent = nullptr);

    // Takes the limits from the settings (see settings::maxFailedTouches). Ends a running pause.
    void loadOptions();
    // Ends a running pause and forgets the failures counted so far.
    void setLimits(int maxFailures, int pauseSeconds);

    bool enabled() const { return m_maxFailures > 0 && m_pauseSeconds > 0; }
    bool paused() const { return m_secondsLeft > 0; }
    int secondsLeft() const { return m_secondsLeft; }
    int failures() const { return m_failures; }
    QTimer& countdownTimer() { return m_timer; }

    // An identification that found nobody; the one that reaches the limit starts the pause.
    void recordFailure();
    // An identification that found someone.
    void recordSuccess() { m_failures = 0; }

Q_SIGNALS:
    // When the pause starts and at every second of it that is still left.
    void countdown(int secondsLeft);
    void ended();

private:
    void tick();
    void stop();

    QTimer m_timer;
    int m_maxFailures = kDefaultMaxFailures;
    int m_pauseSeconds = kDefaultPauseSeconds;
    int m_failures = 0;
    int m_secondsLeft = 0;
};

} // namespace gp::station
