#include "fingerprint/readers/CaptureOperation.h"

#include "fingerprint/readers/Biometrics.h"
#include "fingerprint/readers/ReaderBackend.h"

namespace gp::readers {

CaptureOperation::CaptureOperation(QObject* parent, ReaderBackend* backend)
    : QObject(parent), m_backend(backend ? backend : &readerBackend())
{
    connect(m_backend, &ReaderBackend::readerConnected, this, &CaptureOperation::onReaderConnected);
    connect(m_backend, &ReaderBackend::readerDisconnected, this, &CaptureOperation::onReaderDisconnected);
}

CaptureOperation::~CaptureOperation()
{
    detach();
}

void CaptureOperation::startCapture()
{
    detach();
    m_running = true;
    const QList<Reader*> readers = m_backend ? m_backend->readers() : QList<Reader*>{};
    if (readers.isEmpty()) {
        Q_EMIT DevDisconnected();
        return;
    }
    attach(readers.first());
}

void CaptureOperation::stopCapture()
{
    m_running = false;
    detach();
}

void CaptureOperation::attach(Reader* reader)
{
    m_reader = reader;
    const auto mine = [this] { return m_running && m_reader && m_reader->deliversTo(this); };
    m_readerConnections = {
        connect(reader, &Reader::fingerTouching, this,
                [this, mine] {
                    if (mine())
                        Q_EMIT FingerTouching();
                }),
        connect(reader, &Reader::fingerLeaving, this,
                [this, mine] {
                    if (mine())
                        Q_EMIT FingerLeaving();
                }),
        connect(reader, &Reader::sampleAcquired, this,
                [this, mine](const RawSample& raw) {
                    if (mine() && !raw.image.isNull())
                        Q_EMIT Done(convertRawSample(raw));
                }),
        connect(reader, &Reader::errorOccurred, this,
                [this, mine](int code, const QString& description) {
                    if (mine())
                        Q_EMIT Error(code, description);
                }),
    };
    reader->addListener(this, true);
}

void CaptureOperation::detach()
{
    for (const auto& c : std::as_const(m_readerConnections))
        disconnect(c);
    m_readerConnections.clear();
    if (m_reader)
        m_reader->removeListener(this);
    m_reader = nullptr;
}

void CaptureOperation::onReaderConnected(Reader* reader)
{
    if (!m_running || m_reader)
        return;
    attach(reader);
    Q_EMIT DevConnected();
}

void CaptureOperation::onReaderDisconnected(Reader* reader)
{
    if (!m_running || reader != m_reader)
        return;
    detach();
    Q_EMIT DevDisconnected();
    if (m_running && m_backend && !m_backend->readers().isEmpty()) {
        attach(m_backend->readers().first());
        Q_EMIT DevConnected();
    }
}

} // namespace gp::readers
