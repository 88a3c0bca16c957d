#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "fingerprint/readers/ReaderDevice.h"

namespace gp::readers {

class ReaderBackend;

// Reader list `myDevices`: the readers attached now, one ReaderDevice each. A screen creates it when it loads
// and deletes it when it closes.
class ReaderList : public QObject
{
    Q_OBJECT
public:
    // Uses the process-wide backend (readerBackend()) unless one is given. Throws ReaderError when the
    // backend the settings name cannot start (the station shows its description and ignores samples).
    explicit ReaderList(QObject* parent = nullptr, ReaderBackend* backend = nullptr);
    ~ReaderList() override;

    // `readerCount`: 0 means no reader.
    int readerCount() const { return int(m_devices.size()); }
    ReaderDevice* device(int index) const { return m_devices.value(index); }
    const QList<ReaderDevice*>& devices() const { return m_devices; }
    QList<ReaderDevice*>::const_iterator begin() const { return m_devices.cbegin(); }
    QList<ReaderDevice*>::const_iterator end() const { return m_devices.cend(); }

Q_SIGNALS:
    // A reader was plugged in; it is already in the list.
    void DeviceConnected(const QString& serNum);
    // A reader was unplugged; it has already left the list. Its ReaderDevice is deleted later (deleteLater),
    // so a pointer the screen still holds stays valid until the event loop runs again.
    void DeviceDisconnected(const QString& serNum);

private:
    void addReader(Reader* reader);
    void removeReader(Reader* reader);

    QPointer<ReaderBackend> m_backend;
    QList<ReaderDevice*> m_devices;
};

} // namespace gp::readers
