#include "fingerprint/readers/ReaderList.h"

#include "fingerprint/readers/ReaderBackendFactory.h"

namespace gp::readers {

ReaderList::ReaderList(QObject* parent, ReaderBackend* backend)
    : QObject(parent), m_backend(backend ? backend : &readerBackend())
{
    for (Reader* reader : m_backend->readers())
        addReader(reader);
    connect(m_backend, &ReaderBackend::readerConnected, this, [this](Reader* reader) {
        addReader(reader);
        Q_EMIT DeviceConnected(reader->serNum());
    });
    connect(m_backend, &ReaderBackend::readerDisconnected, this, &ReaderList::removeReader);
}

ReaderList::~ReaderList()
{
    for (ReaderDevice* device : m_devices)
        device->unsubscribeReader();
}

void ReaderList::addReader(Reader* reader)
{
    for (ReaderDevice* device : m_devices) {
        if (device->reader() == reader)
            return;
    }
    m_devices.append(new ReaderDevice(reader, this));
}

void ReaderList::removeReader(Reader* reader)
{
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        ReaderDevice* device = m_devices[i];
        if (device->reader() != reader)
            continue;
        m_devices.removeAt(i);
        const QString serNum = device->serNum();
        Q_EMIT DeviceDisconnected(serNum);
        device->unsubscribeReader();
        device->deleteLater();
        return;
    }
}

} // namespace gp::readers
