/*
 * Relays what one claimed reader reports to the owner of the capture as signals of this object.
 * Starting and stopping go straight to m_claim, which is the only state held, and its samples are
 * converted before they leave through Done.
 */
#include "fingerprint/readers/CaptureOperation.h"

#include "fingerprint/readers/Samples.h"

namespace gp::readers {

CaptureOperation::CaptureOperation(QObject* parent, ReaderBackend* backend) : QObject(parent), m_claim(backend, this)
{
    connect(&m_claim, &ReaderClaim::fingerTouching, this, &CaptureOperation::FingerTouching);
    connect(&m_claim, &ReaderClaim::fingerLeaving, this, &CaptureOperation::FingerLeaving);
    connect(&m_claim, &ReaderClaim::errorOccurred, this, &CaptureOperation::Error);
    connect(&m_claim, &ReaderClaim::readerFound, this, &CaptureOperation::DevConnected);
    connect(&m_claim, &ReaderClaim::readerLost, this, &CaptureOperation::DevDisconnected);
    connect(&m_claim, &ReaderClaim::cooling, this, &CaptureOperation::Cooling);
    // Touch events still pass for a scan without an image, so FingerTouching and FingerLeaving can
    // arrive with no Done between them.
    connect(&m_claim, &ReaderClaim::sampleAcquired, this, [this](const RawSample& raw) {
        if (!raw.image.isNull())
            Q_EMIT Done(convertRawSample(raw));
    });
}

CaptureOperation::~CaptureOperation() = default;

void CaptureOperation::startCapture()
{
    m_claim.start();
}

void CaptureOperation::stopCapture()
{
    m_claim.stop();
}

} // namespace gp::readers
