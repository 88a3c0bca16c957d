#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "fingerprint/readers/Reader.h"
#include "fingerprint/readers/Samples.h"

namespace gp::readers {

class ReaderBackend;

// The first attached reader of a backend, held exclusively while started (a running enrolment or capture),
// following unplug and plug-in. Forwards only the events routed to it.
class ReaderClaim : public QObject
{
    Q_OBJECT
public:
    // backend null = the process-wide one (throws ReaderError when it cannot start).
    explicit ReaderClaim(ReaderBackend* backend, QObject* parent = nullptr);
    ~ReaderClaim() override;

    // Takes the first attached reader, or emits readerLost() when there is none and waits for one.
    void start();
    void stop();
    bool isStarted() const { return m_started; }

Q_SIGNALS:
    void fingerTouching();
    void fingerLeaving();
    void sampleAcquired(const gp::readers::RawSample& pRawSample);
    void errorOccurred(int code, const QString& description);
    void readerFound();
    void readerLost();
    // The held reader rests to cool down (true) or takes touches again (false).
    void cooling(bool cooling);

private:
    void attach(Reader* reader);
    void detach();
    void onReaderConnected(Reader* reader);
    void onReaderDisconnected(Reader* reader);
    bool routedHere() const { return m_started && m_reader && m_reader->deliversTo(this); }

    QPointer<ReaderBackend> m_backend;
    QPointer<Reader> m_reader;
    QList<QMetaObject::Connection> m_connections;
    bool m_started = false;
};

} // namespace gp::readers
