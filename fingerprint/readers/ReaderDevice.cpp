#include "fingerprint/readers/ReaderDevice.h"

namespace gp::readers {

ReaderDevice::ReaderDevice(Reader* reader, QObject* parent)
    : QObject(parent), m_reader(reader), m_serNum(reader ? reader->serNum() : QString())
{
    if (!reader)
        return;
    // Every device forwards only what the reader routes to it, so an enrolment running over the station
    // keeps the station's devices quiet.
    connect(reader, &Reader::fingerTouching, this, [this] {
        if (m_subscribed && m_reader && m_reader->deliversTo(this))
            Q_EMIT FingerTouching();
    });
    connect(reader, &Reader::fingerLeaving, this, [this] {
        if (m_subscribed && m_reader && m_reader->deliversTo(this))
            Q_EMIT FingerLeaving();
    });
    connect(reader, &Reader::sampleAcquired, this, [this](const RawSample& raw) {
        if (m_subscribed && m_reader && m_reader->deliversTo(this))
            Q_EMIT SampleAcquired(raw);
    });
    connect(reader, &Reader::errorOccurred, this, [this](int code, const QString& description) {
        if (m_subscribed && m_reader && m_reader->deliversTo(this))
            Q_EMIT Error(code, description);
    });
    connect(reader, &Reader::coolingChanged, this, [this](bool cooling) {
        if (m_subscribed)
            Q_EMIT Cooling(cooling);
    });
}

ReaderDevice::~ReaderDevice()
{
    unsubscribeReader();
}

void ReaderDevice::subscribeReader(QObject* window)
{
    if (m_subscribed || !m_reader)
        return;
    m_subscribed = true;
    m_reader->addListener(this, false);
    if (m_reader->isCooling())
        Q_EMIT Cooling(true);
    if (window)
        m_windowGone = connect(window, &QObject::destroyed, this, &ReaderDevice::unsubscribeReader);
}

void ReaderDevice::unsubscribeReader()
{
    if (!m_subscribed)
        return;
    m_subscribed = false;
    disconnect(m_windowGone);
    if (m_reader)
        m_reader->removeListener(this);
}

} // namespace gp::readers
