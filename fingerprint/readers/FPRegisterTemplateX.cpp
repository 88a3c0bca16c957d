/*
 * Collects samples from one attached reader at a time and merges them into a template once
 * kSamplesNeeded usable ones are in. A start, or a reader arriving during a run, leads to attach;
 * from then on onSample extracts features and keeps the good ones in m_samples. Completion,
 * failure and cancelling all clear m_running and the samples before letting go of the reader.
 * Samples survive a change of reader within a run.
 */
#include "fingerprint/readers/FPRegisterTemplateX.h"

#include "fingerprint/readers/ReaderBackend.h"

namespace gp::readers {

FPRegisterTemplateX::FPRegisterTemplateX(QObject* parent, ReaderBackend* backend)
    : QObject(parent), m_backend(backend ? backend : &readerBackend())
{
    // Lets a Template travel through queued connections, which need a registered type.
    qRegisterMetaType<Template>();
    connect(m_backend, &ReaderBackend::readerConnected, this, &FPRegisterTemplateX::onReaderConnected);
    connect(m_backend, &ReaderBackend::readerDisconnected, this, &FPRegisterTemplateX::onReaderDisconnected);
}

FPRegisterTemplateX::~FPRegisterTemplateX()
{
    detach();
}

void FPRegisterTemplateX::startEnrolment(QWidget* window)
{
    Q_UNUSED(window);
    // Detaching first keeps a restart from leaving a second set of connections on the same reader.
    detach();
    m_samples.clear();
    m_lastError.clear();
    // Set before the check for readers: with none attached the run stays open, and
    // onReaderConnected picks up the first one that arrives.
    m_running = true;
    const QList<Reader*> readers = m_backend ? m_backend->readers() : QList<Reader*>{};
    if (readers.isEmpty()) {
        Q_EMIT DevDisconnected();
        return;
    }
    attach(readers.first());
}

void FPRegisterTemplateX::cancelEnrolment()
{
    m_running = false;
    m_samples.clear();
    detach();
}

void FPRegisterTemplateX::attach(Reader* reader)
{
    m_reader = reader;
    m_readerConnections = {
        connect(reader, &Reader::fingerTouching, this,
                [this] {
                    if (m_reader && m_reader->deliversTo(this))
                        Q_EMIT FingerTouching();
                }),
        connect(reader, &Reader::fingerLeaving, this,
                [this] {
                    if (m_reader && m_reader->deliversTo(this))
                        Q_EMIT FingerLeaving();
                }),
        connect(reader, &Reader::sampleAcquired, this, &FPRegisterTemplateX::onSample),
        connect(reader, &Reader::errorOccurred, this, &FPRegisterTemplateX::onReaderError),
    };
    // Comes after the connections, so whatever the reader reports once it has a listener finds the
    // slots in place.
    reader->addListener(this, true);
}

void FPRegisterTemplateX::detach()
{
    for (const auto& c : std::as_const(m_readerConnections))
        disconnect(c);
    m_readerConnections.clear();
    if (m_reader)
        m_reader->removeListener(this);
    m_reader = nullptr;
}

void FPRegisterTemplateX::onReaderConnected(Reader* reader)
{
    // A reader that arrives while another is in use is ignored; it can still take over in
    // onReaderDisconnected.
    if (!m_running || m_reader)
        return;
    attach(reader);
    Q_EMIT DevConnected();
}

void FPRegisterTemplateX::onReaderDisconnected(Reader* reader)
{
    if (!m_running || reader != m_reader)
        return;
    detach();
    Q_EMIT DevDisconnected();
    // Another reader still attached takes over at once.
    if (m_running && m_backend && !m_backend->readers().isEmpty()) {
        attach(m_backend->readers().first());
        Q_EMIT DevConnected();
    }
}

void FPRegisterTemplateX::onSample(const RawSample& raw)
{
    if (!m_running || !m_reader || !m_reader->deliversTo(this))
        return;
    FeatureExtraction extraction = extractFeatures(raw, kPurposeEnrollment);
    if (extraction.poor) {
        Q_EMIT SamplePoor(extraction.reason, raw);
        return;
    }
    m_samples.append(std::move(extraction));
    // The count is kept from before the signal. If a slot restarts the enrolment, taken may be 3
    // while m_samples is empty again, and the mismatch stops this call from acting on the new run.
    const int taken = int(m_samples.size());
    Q_EMIT SampleTaken(taken, kSamplesNeeded, raw);
    // A slot may have cancelled or restarted the enrolment.
    if (!m_running || taken != int(m_samples.size()) || taken < kSamplesNeeded)
        return;

    Template result;
    try {
        result = enrolTemplate(m_samples);
    } catch (const ReaderError& e) {
        fail(e.code(), e.description());
        return;
    }
    // The run is fully closed before Done goes out, so a slot may start the next enrolment at once
    // without this call undoing it.
    m_running = false;
    m_samples.clear();
    detach();
    Q_EMIT Done(result);
}

void FPRegisterTemplateX::onReaderError(int code, const QString& description)
{
    if (!m_running || !m_reader || !m_reader->deliversTo(this))
        return;
    // A file that is no image or a failed read is one bad touch, not the end of the enrolment.
    if (code == kErrorUnreadableSample) {
        Q_EMIT SamplePoor(description, RawSample{});
        return;
    }
    fail(code, description);
}

void FPRegisterTemplateX::fail(int code, const QString& description)
{
    // State is settled before Error is emitted, as with Done. The signal carries just the code, so
    // the text has to be in m_lastError by then.
    m_running = false;
    m_samples.clear();
    m_lastError = description;
    detach();
    Q_EMIT Error(code);
}

} // namespace gp::readers
