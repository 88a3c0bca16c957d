/*
 * Runs one enrolment from the reader's touches to a template. Each raw sample that arrives through
 * the reader claim is turned into features and must pass three checks in turn: quality, usefulness
 * to the record and agreement with the samples already kept. The sample that brings the count to
 * kSamplesNeeded also builds the template. Success, failure and cancelling all end through
 * finish().
 */
#include "fingerprint/biometrics/FPRegisterTemplateX.h"

namespace gp::biometrics {

FPRegisterTemplateX::FPRegisterTemplateX(QObject* parent, readers::ReaderBackend* backend)
    : QObject(parent), m_claim(backend, this)
{
    // Queued connections copy their arguments by metatype, so Done needs Template registered to
    // cross threads.
    qRegisterMetaType<Template>();
    connect(&m_claim, &readers::ReaderClaim::fingerTouching, this, &FPRegisterTemplateX::FingerTouching);
    connect(&m_claim, &readers::ReaderClaim::fingerLeaving, this, &FPRegisterTemplateX::FingerLeaving);
    connect(&m_claim, &readers::ReaderClaim::readerFound, this, &FPRegisterTemplateX::DevConnected);
    connect(&m_claim, &readers::ReaderClaim::readerLost, this, &FPRegisterTemplateX::DevDisconnected);
    connect(&m_claim, &readers::ReaderClaim::cooling, this, &FPRegisterTemplateX::Cooling);
    connect(&m_claim, &readers::ReaderClaim::sampleAcquired, this, &FPRegisterTemplateX::onSample);
    connect(&m_claim, &readers::ReaderClaim::errorOccurred, this, &FPRegisterTemplateX::onReaderError);
}

FPRegisterTemplateX::~FPRegisterTemplateX() = default;

void FPRegisterTemplateX::startEnrolment(QObject* window)
{
    Q_UNUSED(window);
    m_samples.clear();
    m_lastError.clear();
    m_claim.start();
}

void FPRegisterTemplateX::cancelEnrolment()
{
    finish();
}

void FPRegisterTemplateX::finish()
{
    m_claim.stop();
    m_samples.clear();
}

void FPRegisterTemplateX::onSample(const readers::RawSample& raw)
{
    FeatureExtraction extraction = extractFeatures(raw);
    if (extraction.poor) {
        Q_EMIT SamplePoor(extraction.reason, raw);
        return;
    }
    if (!helpsEnrolment(extraction)) {
        Q_EMIT SamplePoor(QStringLiteral("too few minutiae well inside the print"), raw);
        return;
    }
    if (!matchesEarlierSamples(m_samples, extraction)) {
        Q_EMIT SampleRefused(raw);
        return;
    }
    m_samples.append(std::move(extraction));
    // Fixed before the signal: a slot that restarts leaves isEnrolling() true but the list empty,
    // so 4 against 0 stops this call.
    const int taken = int(m_samples.size());
    Q_EMIT SampleTaken(taken, kSamplesNeeded, raw);
    // A slot may have cancelled or restarted the enrolment.
    if (!isEnrolling() || taken != int(m_samples.size()) || taken < kSamplesNeeded)
        return;

    Template result;
    try {
        result = enrolTemplate(m_samples);
    } catch (const readers::ReaderError& e) {
        fail(e.code(), e.description());
        return;
    }
    // Ends the run before Done goes out, so a slot may start the next enrolment without finish()
    // then stopping it.
    finish();
    Q_EMIT Done(result);
}

void FPRegisterTemplateX::onReaderError(int code, const QString& description)
{
    // A file that is no image or a failed read is one bad touch, not the end of the enrolment.
    if (code == readers::kErrorUnreadableSample) {
        Q_EMIT SamplePoor(description, readers::RawSample{});
        return;
    }
    fail(code, description);
}

void FPRegisterTemplateX::fail(int code, const QString& description)
{
    finish();
    // Stored before Error is emitted, so a slot can read lastErrorDescription(); it stays until
    // the next startEnrolment.
    m_lastError = description;
    Q_EMIT Error(code);
}

} // namespace gp::biometrics
