#pragma once

#include <QList>
#include <QObject>

#include <memory>

#include "core/settings/ReaderSettings.h"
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

// Creates the backend the settings name:
//   "simulated" -> SimulatedBackend; "libfprint" -> LibfprintBackend (ReaderError kErrorNotAvailable when this
//   program was built without it); "" -> libfprint when built and a reader is present, else no reader.
std::unique_ptr<ReaderBackend> createReaderBackend(const ReaderSettings& settings);

// The process-wide backend, created on first use from ReaderSettings::load().
ReaderBackend& readerBackend();
// Replaces the process-wide backend (start-up, tests). Existing ReaderLists keep the old one until they go.
void setReaderBackend(std::unique_ptr<ReaderBackend> backend);
// Drops the process-wide backend (tests, shut-down); the next readerBackend() creates it again.
void resetReaderBackend();

} // namespace gp::readers
