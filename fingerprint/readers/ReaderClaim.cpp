#include "fingerprint/readers/ReaderClaim.h"

#include "fingerprint/readers/ReaderBackendFactory.h"

namespace gp::readers {

ReaderClaim::ReaderClaim(ReaderBackend* backend, QObject* parent)
    : QObject(parent), m_backend(backend ? backend : &readerBackend())
{
    connect(m_backend, &ReaderBackend::readerConnected, this, &ReaderClaim::onReaderConnected);
    connect(m_backend, &ReaderBackend::readerDisconnected, this, &ReaderClaim::onReaderDisconnected);
}

ReaderClaim::~ReaderClaim()
{
    detach();
}

void ReaderClaim::start()
{
    m_started = true;
    const QList<Reader*> readers = m_backend ? m_backend->readers() : QList<Reader*>{};
    if (m_reader && readers.contains(m_reader.data())) {
        m_reader->addListener(this, true); // a restart keeps the reader armed
        return;
    }
    detach();
    if (readers.isEmpty()) {
        Q_EMIT readerLost();
        return;
    }
    attach(readers.first());
}

void ReaderClaim::stop()
{
    m_started = false;
    detach();
}

void ReaderClaim::attach(Reader* reader)
{
    m_reader = reader;
    m_connections = {
        connect(reader, &Reader::fingerTouching, this,
                [this] {
                    if (routedHere())
                        Q_EMIT fingerTouching();
                }),
        connect(reader, &Reader::fingerLeaving, this,
                [this] {
                    if (routedHere())
                        Q_EMIT fingerLeaving();
                }),
        connect(reader, &Reader::sampleAcquired, this,
                [this](const RawSample& raw) {
                    if (routedHere())
                        Q_EMIT sampleAcquired(raw);
                }),
        connect(reader, &Reader::errorOccurred, this,
                [this](int code, const QString& description) {
                    if (routedHere())
                        Q_EMIT errorOccurred(code, description);
                }),
        connect(reader, &Reader::coolingChanged, this, &ReaderClaim::cooling),
    };
    reader->addListener(this, true);
    if (reader->isCooling())
        Q_EMIT cooling(true);
}

void ReaderClaim::detach()
{
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_reader)
        m_reader->removeListener(this);
    m_reader = nullptr;
}

void ReaderClaim::onReaderConnected(Reader* reader)
{
    if (!m_started || m_reader)
        return;
    attach(reader);
    Q_EMIT readerFound();
}

void ReaderClaim::onReaderDisconnected(Reader* reader)
{
    if (!m_started || reader != m_reader)
        return;
    detach();
    Q_EMIT readerLost();
    // Another reader still attached takes over at once.
    if (m_started && m_backend && !m_reader && !m_backend->readers().isEmpty()) {
        attach(m_backend->readers().first());
        Q_EMIT readerFound();
    }
}

} // namespace gp::readers
