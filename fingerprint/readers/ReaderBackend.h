#pragma once

#include <QList>
#include <QObject>

#include "fingerprint/readers/Reader.h"

namespace gp::readers {

// The readers of one kind (simulated, libfprint, none). One process-wide instance, chosen from the settings.
class ReaderBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Attached readers, in the order they appeared.
    virtual QList<Reader*> readers() const = 0;
    // Short name of the kind, e.g. "simulated".
    virtual QString kind() const = 0;

Q_SIGNALS:
    // After a reader has been added to readers().
    void readerConnected(gp::readers::Reader* reader);
    // After a reader has left readers(); it is deleted later (deleteLater), so it is still valid here.
    void readerDisconnected(gp::readers::Reader* reader);
};

} // namespace gp::readers
