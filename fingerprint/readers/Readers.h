#pragma once
// The reader interface the screens use: devices, touches and images only. Everything here lives on the UI thread;
// events are Qt signals. Features, templates and enrolment are the biometric layer's (fingerprint/biometrics).
//
// Station (subscribed touches), as StationController (startReaders, subscribeAll, sampleAcquired):
//   auto* devices = new gp::readers::ReaderList(this);            // throws ReaderError on start-up failure
//   connect(devices, &ReaderList::DeviceConnected, this, &StationController::deviceConnected);
//   for (ReaderDevice* dev : *devices) {
//       // pointer-to-member slots with Qt::UniqueConnection, so subscribing again never doubles events
//       connect(dev, &ReaderDevice::SampleAcquired, this, &StationController::sampleAcquired, Qt::UniqueConnection);
//       dev->subscribeReader(window);                            // window: the station screen
//   }
//   void StationController::sampleAcquired(const RawSample& pRawSample) {
//       Sample sample = convertRawSample(pRawSample);
//       // then the biometric layer (fingerprint/biometrics/Biometrics.h):
//       biometrics::FeatureExtraction fx = biometrics::extractFeatures(sample);  // fx.poor -> "Hasil Scan Tidak Bagus"
//       ... stored << biometrics::importTemplate(mdlUTILS::hexToBytes(row.kodefinger));  // throws ReaderError
//       ... biometrics::Identification found = biometrics::identifyTemplate(stored, fx.featureSet);  // row or -1
//   }
//
// Enrolment screens:  biometrics::FPRegisterTemplateX ctl;  ctl.startEnrolment(this);
//   SampleTaken(taken, 4, raw) -> "2 of 4";  SamplePoor, SampleRefused (another finger) -> ask again;
//   Done(tpl) -> bytesToHex(tpl.Export());
//   DevDisconnected -> "Device disconnected";  Error(code) -> "Error is " + QString::number(code).
// Image capture screens:  CaptureOperation op;  op.startCapture();  Done(sample) -> set the box size, Picture().
// An enrolment or capture that runs has the reader to itself; the station under it gets no touches meanwhile.
// Cooling(true/false) on ReaderDevice, FPRegisterTemplateX and CaptureOperation: the sensor rests to protect
// itself from heat (libfprint readers, see LibfprintBackend.h); say so on screen, touches are not taken then.
//
// Backends (settings section "Reader", see ReaderSettings.h): the simulated reader and libfprint. The first
// ReaderList (or readerBackend()) creates the process-wide backend; a program best calls readerBackend() once at
// start-up, before its first screen, because libfprint probes the attached readers there.
//
// Tests drive the simulated reader directly:
//   gp::readers::SimulatedBackend* sim = gp::readers::installSimulatedReader();   // process-wide, plugged in
//   sim->reader()->touch(image);          // FingerTouching, SampleAcquired, FingerLeaving before it returns
//   sim->reader()->touchPoor();           // a scan the sensor refused: SampleAcquired with a poor raw sample
//   sim->disconnectReader();  sim->connectReader();   // DeviceDisconnected / DeviceConnected
//   gp::readers::resetReaderBackend();    // at the end of the test
// or through its inbox folder (settings::ReaderSettings::inbox): drop image files, "connect", "disconnect";
// call sim->processInbox() instead of waiting for the folder watcher.

#include "fingerprint/readers/CaptureOperation.h"
#include "fingerprint/readers/ReaderBackendFactory.h"
#include "fingerprint/readers/ReaderError.h"
#include "fingerprint/readers/ReaderList.h"
#include "fingerprint/readers/SimulatedReader.h"
