#include "fingerprint/readers/Reader.h"

namespace gp::readers {

Reader::Reader(const QString& serNum, const QString& name, QObject* parent)
    : QObject(parent), m_serNum(serNum), m_name(name)
{
    static const int registered = [] {
        qRegisterMetaType<RawSample>();
        qRegisterMetaType<Sample>();
        return 0;
    }();
    Q_UNUSED(registered);
}

Reader::~Reader() = default;

void Reader::addListener(QObject* listener, bool exclusive)
{
    if (!listener)
        return;
    // Added again: it moves to the top, without the reader ever seeing nobody listen.
    m_listeners.removeIf([listener](const Listener& l) { return l.object == listener; });
    m_listeners.append({listener, exclusive});
    if (!m_wanted) {
        m_wanted = true;
        demandChanged(true);
    }
}

void Reader::removeListener(QObject* listener)
{
    m_listeners.removeIf([listener](const Listener& l) { return l.object == listener; });
    prune();
}

QObject* Reader::topExclusive() const
{
    for (auto it = m_listeners.crbegin(); it != m_listeners.crend(); ++it) {
        if (it->object && it->exclusive)
            return it->object;
    }
    return nullptr;
}

bool Reader::deliversTo(const QObject* listener) const
{
    if (!listener)
        return false;
    const bool toSubscribers = m_inTouch ? m_touchToSubscribers : topExclusive() == nullptr;
    if (!toSubscribers)
        return listener == (m_inTouch ? m_touchRoute.data() : topExclusive());
    for (const Listener& l : m_listeners) {
        if (l.object == listener && !l.exclusive)
            return true;
    }
    return false;
}

void Reader::notifyTouching()
{
    m_inTouch = true;
    m_touchRoute = topExclusive();
    m_touchToSubscribers = m_touchRoute.isNull();
    Q_EMIT fingerTouching();
}

void Reader::notifySample(const RawSample& raw)
{
    if (m_inTouch) {
        Q_EMIT sampleAcquired(raw);
        return;
    }
    // A sample without a touch around it (not raised by our backends) is routed on its own.
    notifyTouching();
    Q_EMIT sampleAcquired(raw);
    m_inTouch = false;
}

void Reader::notifyLeaving()
{
    Q_EMIT fingerLeaving();
    m_inTouch = false;
    m_touchRoute = nullptr;
}

void Reader::notifyError(int code, const QString& description)
{
    Q_EMIT errorOccurred(code, description);
}

void Reader::prune()
{
    m_listeners.removeIf([](const Listener& l) { return l.object.isNull(); });
    if (m_wanted && m_listeners.isEmpty()) {
        m_wanted = false;
        demandChanged(false);
    }
}

void Reader::setCooling(bool cooling)
{
    if (m_cooling == cooling)
        return;
    m_cooling = cooling;
    Q_EMIT coolingChanged(cooling);
}

} // namespace gp::readers
