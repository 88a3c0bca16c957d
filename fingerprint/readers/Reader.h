#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "fingerprint/readers/Samples.h"

namespace gp::readers {

// One attached reader inside a backend. Screens never use it directly: they use ReaderList / ReaderDevice,
// FPRegisterTemplateX and CaptureOperation, which share the reader through its listeners.
//
// Routing: the most recently added *exclusive* listener (a running enrolment or capture) receives the reader's
// events alone; when there is none, every subscribed ReaderDevice receives them. So touches made in an
// enrolment screen opened over the station never reach the station.
//
// Arming: the reader waits for a finger only while it has listeners (and, for a sensor that heats, while its
// heat policy allows). Signals are emitted on the UI thread.
class Reader : public QObject
{
    Q_OBJECT
public:
    Reader(const QString& serNum, const QString& name, QObject* parent = nullptr);
    ~Reader() override;

    QString serNum() const { return m_serNum; }
    QString name() const { return m_name; }
    bool isCooling() const { return m_cooling; }

    void addListener(QObject* listener, bool exclusive);
    void removeListener(QObject* listener);
    // True when events emitted now are meant for this listener.
    bool deliversTo(const QObject* listener) const;

Q_SIGNALS:
    void fingerTouching();
    void fingerLeaving();
    void sampleAcquired(const gp::readers::RawSample& pRawSample);
    void errorOccurred(int code, const QString& description);
    // The reader is armed and waits for a finger (emitted each time it starts waiting).
    void awaitingFinger();
    // The sensor rests to cool down; no touches are taken until cooling is false again.
    void coolingChanged(bool cooling);

protected:
    // Called when the wish to be armed changes; backends start or stop waiting for a finger.
    virtual void demandChanged(bool wanted) = 0;
    void setCooling(bool cooling);

    // Backends raise events through these. The listener chosen when the finger touches keeps the whole touch
    // (touching, sample, leaving), even when a listener comes or goes while its events are delivered.
    void notifyTouching();
    void notifySample(const RawSample& raw);
    void notifyLeaving();
    void notifyError(int code, const QString& description);

private:
    struct Listener {
        QPointer<QObject> object;
        bool exclusive = false;
    };
    void prune();
    QObject* topExclusive() const;

    QString m_serNum;
    QString m_name;
    QList<Listener> m_listeners;
    bool m_wanted = false;
    bool m_cooling = false;
    bool m_inTouch = false;
    bool m_touchToSubscribers = true;
    QPointer<QObject> m_touchRoute;
};

} // namespace gp::readers
