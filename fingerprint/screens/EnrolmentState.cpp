#include "fingerprint/screens/EnrolmentState.h"

namespace gp::fingerprint {

void EnrolmentState::setImageStored(bool stored)
{
    m_imageStored = stored;
    Q_EMIT changed();
}

void EnrolmentState::start(int needed)
{
    m_enrolling = true;
    m_status.clear();
    m_taken = 0;
    m_needed = needed;
    m_progress = guidance();
    m_lastSample = {};
    Q_EMIT changed();
}

void EnrolmentState::stop()
{
    m_enrolling = false;
    m_taken = 0;
    m_progress.clear();
}

void EnrolmentState::abort()
{
    stop();
    Q_EMIT changed();
}

void EnrolmentState::cancel()
{
    stop();
    m_status = kCanceled;
    Q_EMIT changed();
}

void EnrolmentState::sampleTaken(int taken, int needed, const QImage& picture)
{
    m_taken = taken;
    m_needed = needed;
    m_progress = taken < needed ? guidance() : QString();
    if (!picture.isNull())
        m_lastSample = picture;
    Q_EMIT changed();
}

void EnrolmentState::completed(const std::optional<QByteArray>& templateBytes)
{
    stop();
    m_status = kCompleted;
    if (templateBytes)
        m_template = templateBytes;
    Q_EMIT changed();
}

void EnrolmentState::samplePoor(int needed, const QImage& picture)
{
    askAgain(needed, kPoorSample, picture);
}

void EnrolmentState::sampleRefused(int needed, const QImage& picture)
{
    askAgain(needed, kOtherFinger, picture);
}

void EnrolmentState::askAgain(int needed, const QString& why, const QImage& picture)
{
    m_needed = needed;
    m_progress = guidance() + why;
    m_lastSample = picture;
    Q_EMIT changed();
}

QString EnrolmentState::guidance() const
{
    return kPlaceFinger.arg(m_taken + 1).arg(m_needed);
}

void EnrolmentState::deviceDisconnected()
{
    m_status = kDisconnected;
    Q_EMIT changed();
}

void EnrolmentState::deviceConnected()
{
    if (!m_enrolling)
        return;
    m_status = kConnected;
    Q_EMIT changed();
}

void EnrolmentState::error(int code)
{
    stop();
    m_status = kErrorPrefix + QString::number(code);
    Q_EMIT changed();
}

void EnrolmentState::setStatus(const QString& text)
{
    m_status = text;
    Q_EMIT changed();
}

} // namespace gp::fingerprint
