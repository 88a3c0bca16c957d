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
    removeListener(listener);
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

bool Reader::deliversTo(const QObject* listener) const
{
    if (!listener)
        return false;
    for (auto it = m_listeners.crbegin(); it != m_listeners.crend(); ++it) {
        if (it->object && it->exclusive)
            return it->object == listener;
    }
    for (const Listener& l : m_listeners) {
        if (l.object == listener)
            return true;
    }
    return false;
}

bool Reader::hasListeners() const
{
    for (const Listener& l : m_listeners) {
        if (l.object)
            return true;
    }
    return false;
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
