#pragma once
// Which reader backend a process uses: made from the settings' section "Reader" on first use, replaced by
// start-up or a test. Kept apart from ReaderBackend.h, so the backends include the interface and only this
// file's source includes the backends.

#include <memory>

#include "core/settings/ReaderSettings.h"
#include "fingerprint/readers/ReaderBackend.h"

namespace gp::readers {

class SimulatedBackend;

// Creates the backend the settings name:
//   "simulated" -> SimulatedBackend; "libfprint" -> LibfprintBackend (ReaderError kErrorNotAvailable when this
//   program was built without it); "" -> libfprint when built and a reader is present, else no reader.
std::unique_ptr<ReaderBackend> createReaderBackend(const settings::ReaderSettings& settings);

// The process-wide backend, created on first use from settings::ReaderSettings::load().
ReaderBackend& readerBackend();
// Replaces the process-wide backend (start-up, tests). Existing ReaderLists keep the old one until they go.
void setReaderBackend(std::unique_ptr<ReaderBackend> backend);
// Drops the process-wide backend (tests, shut-down); the next readerBackend() creates it again.
void resetReaderBackend();

// Test and demo helper: makes a simulated backend the process-wide one and returns it.
SimulatedBackend* installSimulatedReader(const settings::ReaderSettings& settings = settings::ReaderSettings{});

} // namespace gp::readers
