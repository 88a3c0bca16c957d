#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "fingerprint/readers/Reader.h"
#include "fingerprint/readers/Samples.h"

namespace gp::readers {

// Device `dev`: one entry of a ReaderList. Subscribing makes the reader raise its touch events on this object.
class ReaderDevice : public QObject
{
    Q_OBJECT
public:
    explicit ReaderDevice(Reader* reader, QObject* parent = nullptr);
    ~ReaderDevice() override;

    QString serNum() const { return m_serNum; }
    // Null once the reader has been unplugged.
    Reader* reader() const { return m_reader; }

    // `subscribeReader(window)`: from now on FingerTouching, FingerLeaving and SampleAcquired arrive here, focused
    // or not. The window (or any object standing for it), when given, ends the subscription when it is destroyed.
    // Subscribing twice is the same as once.
    void subscribeReader(QObject* window = nullptr);
    // `unsubscribeReader`: no further events. Safe to call at any time, also for an unplugged reader.
    void unsubscribeReader();

Q_SIGNALS:
    void FingerTouching();
    void FingerLeaving();
    void SampleAcquired(const gp::readers::RawSample& pRawSample);
    // A reader failure (e.g. an unreadable file in the simulated inbox), with its code and a text
    // for the screen.
    void Error(int code, const QString& description);
    // The sensor rests to cool down (true) or takes touches again (false), so a screen can say why
    // touches are not read.
    void Cooling(bool cooling);

private:
    QPointer<Reader> m_reader;
    QString m_serNum;
    bool m_subscribed = false;
    QMetaObject::Connection m_windowGone;
};

} // namespace gp::readers
