/*
 * Keeps the prompt, event line, picture and save permission of a capture screen, changing them
 * together for each step and then emitting changed() once, so a slot reads a finished state
 * through the getters.
 */
#include "fingerprint/screens/CaptureState.h"

namespace gp::fingerprint {

void CaptureState::run()
{
    m_messages = kPutFinger;
    m_picture = {};
    m_events.clear();
    m_running = true;
    Q_EMIT changed();
}

void CaptureState::captured(const QImage& picture)
{
    // m_running stays set after a capture, so a cancel() that follows still returns true.
    m_events = kDone;
    m_picture = picture;
    m_saveEnabled = true;
    Q_EMIT changed();
}

void CaptureState::deviceConnected()
{
    m_events = kConnected;
    Q_EMIT changed();
}

void CaptureState::deviceDisconnected()
{
    m_events = kDisconnected;
    Q_EMIT changed();
}

void CaptureState::error(int code)
{
    m_events = QStringLiteral("Error is ") + QString::number(code);
    Q_EMIT changed();
}

void CaptureState::setMessage(const QString& text)
{
    m_messages = text;
    Q_EMIT changed();
}

bool CaptureState::cancel()
{
    // Kept for the return value, as the flag is cleared below. With nothing running, the previous
    // prompt stays.
    const bool wasRunning = m_running;
    if (wasRunning) {
        m_messages = kCanceled;
        m_running = false;
    }
    m_picture = {};
    m_events.clear();
    m_saveEnabled = false;
    Q_EMIT changed();
    return wasRunning;
}

void CaptureState::stored()
{
    m_saveEnabled = false;
    m_picture = {};
    m_events.clear();
    m_messages.clear();
    Q_EMIT changed();
}

void CaptureState::showStored(const QImage& picture)
{
    // Save permission is left as it was.
    m_picture = picture;
    Q_EMIT changed();
}

} // namespace gp::fingerprint
