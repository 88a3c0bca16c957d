#pragma once
// USB image readers through libfprint (Linux). Only built when GATEPASS_HAVE_LIBFPRINT is defined.
//
// Threading: libfprint's asynchronous calls complete in GLib's default main context. Qt's event dispatcher on
// Linux is GLib's, so they complete inside the Qt event loop on the UI thread; where another dispatcher runs,
// a 10 ms timer iterates the GLib context instead. Only asynchronous calls are used (the *_sync ones spin a
// nested loop), except fp_context_enumerate, which libfprint offers only in that form; it runs once, when the
// backend is created at start-up, and waits only for the probes of the attached readers.
//
// Heat policy. An image sensor heats while it is armed (waiting for a finger, whether one comes or not);
// libfprint ends an operation with "too hot" after about three minutes armed and keeps the sensor hot for
// minutes. A station waits for fingers all day, so the reader is armed in windows:
//   - an armed window lasts at most ARMSECONDS (default 20 s); a touch ends it and the next window starts at once;
//   - a window that ended without a touch is followed by a rest of RESTSECONDS (default 35 s), unless libfprint
//     reports the sensor cold, which happens after a long idle spell;
//   - when libfprint reports the sensor hot or fails an operation as too hot, the reader stays disarmed until it
//     reports it cooled below hot (checked every 5 s, or every RESTSECONDS when shorter), then the windows resume.
// In the steady state that arms the sensor about 36 % of the time, which libfprint's model (heating three times
// faster than it cools) keeps below "hot". While resting or hot, Reader::isCooling() is true and coolingChanged
// tells the screens, so they can say so instead of seeming dead. The reader is only armed while a screen
// listens (a subscribed station, a running enrolment or capture).

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>

#include "core/settings/ReaderSettings.h"
#include "fingerprint/readers/Reader.h"
#include "fingerprint/readers/ReaderBackend.h"

typedef struct _FpContext FpContext;
typedef struct _FpDevice FpDevice;
typedef struct _FpImage FpImage;
typedef struct _GCancellable GCancellable;
typedef struct _GError GError;

namespace gp::readers {

struct HeatPolicy {
    int armSeconds = 20;
    int restSeconds = 35;
    int hotCheckSeconds = 5;

    static HeatPolicy fromSettings(const settings::ReaderSettings& settings);
};

// Resolution of a libfprint driver (libfprint reports none): the DPI setting, else the driver's table entry,
// else 500.
int driverDpi(const QString& driver, int dpiSetting);

class LibfprintReader : public Reader
{
    Q_OBJECT
public:
    LibfprintReader(FpDevice* device, const settings::ReaderSettings& settings, QObject* parent = nullptr);
    ~LibfprintReader() override;

    FpDevice* device() const { return m_device; }
    bool isOpen() const { return m_open; }
    bool isArmed() const { return m_capturing; }
    void open();
    void markRemoved();

    // Callbacks from libfprint (public for the C trampolines).
    void onOpened(bool ok, const QString& error);
    void onCaptured(FpImage* image, GError* error);
    void onFingerStatus();
    void onTemperature();

Q_SIGNALS:
    void opened(gp::readers::LibfprintReader* reader);
    void openFailed(gp::readers::LibfprintReader* reader, const QString& error);
    // The device left the system (unplugged, or the virtual device's "removed" message).
    void removedFromSystem(gp::readers::LibfprintReader* reader);

protected:
    void demandChanged(bool wanted) override;

private:
    void arm();
    void disarm();
    void scheduleArm(int delayMs);
    void windowEnded();
    bool sensorHot() const;
    bool sensorCold() const;
    void finishTouch(const RawSample& raw);

    FpDevice* m_device = nullptr;
    QString m_driver;
    int m_dpi = 500;
    int m_dpiSetting = 0;
    HeatPolicy m_policy;
    bool m_open = false;
    bool m_removed = false;
    bool m_wanted = false;
    bool m_capturing = false;
    bool m_touching = false;
    bool m_leavePending = false;
    bool m_needed = false;
    GCancellable* m_cancellable = nullptr;
    unsigned long m_statusHandler = 0;
    unsigned long m_temperatureHandler = 0;
    unsigned long m_removedHandler = 0;
    bool m_windowExpired = false;
    bool m_hot = false;
    QTimer m_window; // ends an armed window
    QTimer m_rest;   // ends a rest, or re-checks a hot sensor
};

class LibfprintBackend : public ReaderBackend
{
    Q_OBJECT
public:
    explicit LibfprintBackend(const settings::ReaderSettings& settings = settings::ReaderSettings{},
                              QObject* parent = nullptr);
    ~LibfprintBackend() override;

    QList<Reader*> readers() const override;
    QString kind() const override { return QStringLiteral("libfprint"); }

    // Whether GLib sources are dispatched by Qt's own event loop (no pump timer needed).
    static bool qtLoopDispatchesGlib();
    // libfprint operations still running after their readers were deleted (closing devices); tests wait for 0.
    static int pendingOperations();

    void onDeviceAdded(FpDevice* device);
    void onDeviceRemoved(FpDevice* device);

private:
    void onReaderOpened(LibfprintReader* reader);
    void dropReader(LibfprintReader* reader);

    settings::ReaderSettings m_settings;
    FpContext* m_context = nullptr;
    QList<LibfprintReader*> m_all;    // every device we know, open or opening
    QList<LibfprintReader*> m_active; // opened: what readers() lists
    QTimer m_pump;
    unsigned long m_addedHandler = 0;
    unsigned long m_removedHandler = 0;
};

} // namespace gp::readers
