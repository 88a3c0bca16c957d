// libfprint first: its GLib headers use names that Qt defines as macros without QT_NO_KEYWORDS.
#include <fprint.h>

#include "fingerprint/readers/LibfprintBackend.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <utility>

#include "fingerprint/readers/ReaderError.h"

namespace gp::readers {
namespace {

// Raised by newCall and lowered by endCall, so it counts calls whose completion has not yet run,
// including those that outlive their reader.
int g_pendingOperations = 0;

// Every asynchronous call carries its own reference to the device, so a reader can be deleted while libfprint
// still works; the call then finishes the job (closing the device) itself.
struct DeviceCall {
    // Turns null when the reader is deleted, which is how a completion learns that it must clean
    // up alone.
    QPointer<LibfprintReader> reader;
    FpDevice* device;
};

// Every call made here is handed to one asynchronous operation, whose completion must pass it to
// endCall; otherwise the device reference leaks and the pending count never returns to 0.
DeviceCall* newCall(LibfprintReader* reader, FpDevice* device)
{
    ++g_pendingOperations;
    return new DeviceCall{reader, FP_DEVICE(g_object_ref(device))};
}

void endCall(DeviceCall* call)
{
    g_object_unref(call->device);
    --g_pendingOperations;
    delete call;
}

void closeDone(GObject* source, GAsyncResult* result, gpointer data)
{
    fp_device_close_finish(FP_DEVICE(source), result, nullptr);
    endCall(static_cast<DeviceCall*>(data));
}

void closeDevice(FpDevice* device)
{
    // No reader is recorded because nobody waits for the result; the call exists to keep the
    // device alive until the close has finished.
    fp_device_close(device, nullptr, closeDone, newCall(nullptr, device));
}

// If the reader was deleted while the open was under way, a successful open leaves a device nobody
// else would close, so it is closed here. The closing call takes its own reference before endCall
// drops this one.
void openDone(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<DeviceCall*>(data);
    GError* error = nullptr;
    const bool ok = fp_device_open_finish(FP_DEVICE(source), result, &error);
    if (call->reader)
        call->reader->onOpened(ok, error ? QString::fromUtf8(error->message) : QString());
    else if (ok)
        closeDevice(call->device);
    g_clear_error(&error);
    endCall(call);
}

// The image and the error belong to this function and are released after onCaptured returns, so
// the reader must copy what it wants to keep. A capture implies an open device, hence the
// unconditional close when the reader is gone.
void captureDone(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<DeviceCall*>(data);
    GError* error = nullptr;
    FpImage* image = fp_device_capture_finish(FP_DEVICE(source), result, &error);
    if (call->reader)
        call->reader->onCaptured(image, error);
    else
        closeDevice(call->device);
    g_clear_object(&image);
    g_clear_error(&error);
    endCall(call);
}

// The raw reader pointer in this and the next two callbacks stays valid because the reader's
// destructor disconnects the handlers before anything else.
void fingerStatusChanged(GObject*, GParamSpec*, gpointer reader)
{
    static_cast<LibfprintReader*>(reader)->onFingerStatus();
}

void temperatureChanged(GObject*, GParamSpec*, gpointer reader)
{
    static_cast<LibfprintReader*>(reader)->onTemperature();
}

void deviceRemoved(FpDevice*, gpointer reader)
{
    static_cast<LibfprintReader*>(reader)->markRemoved();
}

void contextDeviceAdded(FpContext*, FpDevice* device, gpointer backend)
{
    static_cast<LibfprintBackend*>(backend)->onDeviceAdded(device);
}

void contextDeviceRemoved(FpContext*, FpDevice* device, gpointer backend)
{
    static_cast<LibfprintBackend*>(backend)->onDeviceRemoved(device);
}

// The domain is compared first, since GLib error codes are unique within a domain only and the
// same number means something else in another.
int errorCode(const GError* error)
{
    if (error->domain == FP_DEVICE_ERROR) {
        switch (error->code) {
        case FP_DEVICE_ERROR_BUSY:
            return kErrorBusy;
        case FP_DEVICE_ERROR_TOO_HOT:
            return kErrorTooHot;
        default:
            break;
        }
    }
    return kErrorGeneral;
}

// Expects an error of the FP_DEVICE_RETRY domain; onCaptured checks that before calling.
QString retryReason(const GError* error)
{
    switch (error->code) {
    case FP_DEVICE_RETRY_TOO_SHORT:
        return QStringLiteral("scan too short");
    case FP_DEVICE_RETRY_CENTER_FINGER:
        return QStringLiteral("finger not centred");
    case FP_DEVICE_RETRY_REMOVE_FINGER:
        return QStringLiteral("remove the finger and try again");
    default:
        return QStringLiteral("scan not usable");
    }
}

} // namespace

// Settings of zero or less leave the defaults in place. The hot check is then limited to between 1
// second and its default: a rest of 3 gives a check every 3 seconds, a rest of 35 keeps it at 5.
HeatPolicy HeatPolicy::fromSettings(const settings::ReaderSettings& settings)
{
    HeatPolicy policy;
    if (settings.armSeconds > 0)
        policy.armSeconds = settings.armSeconds;
    if (settings.restSeconds > 0)
        policy.restSeconds = settings.restSeconds;
    policy.hotCheckSeconds = std::clamp(policy.restSeconds, 1, policy.hotCheckSeconds);
    return policy;
}

int driverDpi(const QString& driver, int dpiSetting)
{
    if (dpiSetting > 0)
        return dpiSetting;
    // Sensors whose resolution is not the common 500 dpi.
    static const QHash<QString, int> table = {
        {QStringLiteral("uru4000"), 512}, // DigitalPersona U.are.U 4000/4500
        {QStringLiteral("upektc_img"), 508},
    };
    return table.value(driver, 500);
}

LibfprintReader::LibfprintReader(FpDevice* device, const settings::ReaderSettings& settings, QObject* parent)
    : Reader(QString::fromUtf8(fp_device_get_driver(device)) + QLatin1Char(':') +
                 QString::fromUtf8(fp_device_get_device_id(device)),
             QString::fromUtf8(fp_device_get_name(device)), parent),
      m_device(FP_DEVICE(g_object_ref(device))), m_driver(QString::fromUtf8(fp_device_get_driver(device))),
      m_dpi(driverDpi(m_driver, settings.dpi)), m_dpiSetting(settings.dpi), m_policy(HeatPolicy::fromSettings(settings))
{
    m_statusHandler = g_signal_connect(m_device, "notify::finger-status", G_CALLBACK(fingerStatusChanged), this);
    m_temperatureHandler = g_signal_connect(m_device, "notify::temperature", G_CALLBACK(temperatureChanged), this);
    m_removedHandler = g_signal_connect(m_device, "removed", G_CALLBACK(deviceRemoved), this);
    m_window.setSingleShot(true);
    m_rest.setSingleShot(true);
    connect(&m_window, &QTimer::timeout, this, &LibfprintReader::windowEnded);
    // A single-shot timer is already inactive when it emits timeout, so the isActive test in arm
    // does not block this call.
    connect(&m_rest, &QTimer::timeout, this, &LibfprintReader::arm);
}

// Handlers go first so that no device signal reaches a half-destroyed reader. An open still in
// progress needs nothing here, because openDone closes the device once it finds the reader gone.
LibfprintReader::~LibfprintReader()
{
    g_signal_handler_disconnect(m_device, m_statusHandler);
    g_signal_handler_disconnect(m_device, m_temperatureHandler);
    g_signal_handler_disconnect(m_device, m_removedHandler);
    if (m_capturing)
        g_cancellable_cancel(m_cancellable); // the capture's completion closes the device
    else if (m_open)
        closeDevice(m_device);
    g_clear_object(&m_cancellable);
    g_object_unref(m_device);
}

void LibfprintReader::open()
{
    fp_device_open(m_device, nullptr, openDone, newCall(this, m_device));
}

void LibfprintReader::onOpened(bool ok, const QString& error)
{
    if (!ok) {
        Q_EMIT openFailed(this, error);
        return;
    }
    m_open = true;
    // Announced before arming, so the backend lists the reader and screens can subscribe first. If
    // a slot's demand has already armed it, the following arm returns at once; without demand it
    // does nothing either.
    Q_EMIT opened(this);
    arm();
}

// Both the device's own signal and the context's removal lead here. The flag makes
// removedFromSystem go out once, and the stopped timers cannot arm a device that is gone.
void LibfprintReader::markRemoved()
{
    if (m_removed)
        return;
    m_removed = true;
    m_window.stop();
    m_rest.stop();
    Q_EMIT removedFromSystem(this);
}

void LibfprintReader::demandChanged(bool wanted)
{
    m_wanted = wanted;
    // A rest goes on while nobody listens, so leaving and coming back never skips it.
    if (wanted)
        arm();
    else
        disarm();
}

bool LibfprintReader::sensorHot() const
{
    return fp_device_get_temperature(m_device) == FP_TEMPERATURE_HOT;
}

bool LibfprintReader::sensorCold() const
{
    return fp_device_get_temperature(m_device) == FP_TEMPERATURE_COLD;
}

// Every path to a capture passes through here, so callers need not check the state themselves:
// repeated calls, an unopened device, missing demand or a running rest simply have no effect.
void LibfprintReader::arm()
{
    if (!m_open || m_removed || !m_wanted || m_capturing || m_rest.isActive())
        return;
    if (sensorHot()) {
        m_hot = true;
        setCooling(true);
        // The rest timer doubles as the hot check: it calls arm again, which either finds the
        // sensor cooler or waits another round.
        m_rest.start(m_policy.hotCheckSeconds * 1000);
        return;
    }
    m_hot = false;
    setCooling(false);
    m_cancellable = g_cancellable_new();
    m_capturing = true;
    // Flags left from the previous window would otherwise make this capture's end look like a
    // timeout or report a leaving that belongs to an earlier touch.
    m_windowExpired = false;
    m_leavePending = false;
    // TRUE makes the capture wait for a finger, so it may stay pending until m_window or disarm
    // cancels it.
    fp_device_capture(m_device, TRUE, m_cancellable, captureDone, newCall(this, m_device));
    m_window.start(m_policy.armSeconds * 1000);
}

// Cancelling is a request: m_capturing stays true until onCaptured runs. If demand returns in
// between, arm refuses and onCaptured schedules the next capture instead. m_rest is left alone on
// purpose of the rest rule in demandChanged.
void LibfprintReader::disarm()
{
    m_window.stop();
    if (m_capturing && m_cancellable)
        g_cancellable_cancel(m_cancellable);
}

void LibfprintReader::scheduleArm(int delayMs)
{
    if (!m_wanted || m_removed)
        return;
    // Never from inside libfprint's completion: the next operation starts from the event loop.
    m_rest.start(delayMs);
}

void LibfprintReader::windowEnded()
{
    if (!m_capturing)
        return;
    // Marks the coming cancellation as a window that ran out, which onCaptured could not otherwise
    // tell from one requested by disarm.
    m_windowExpired = true;
    g_cancellable_cancel(m_cancellable);
}

// Runs once for each capture, whatever its outcome, and decides when the next one starts. The
// capture state is reset before any listener is told, so a finger status change from here on is
// reported directly instead of being held back.
void LibfprintReader::onCaptured(FpImage* image, GError* error)
{
    m_capturing = false;
    m_window.stop();
    g_clear_object(&m_cancellable);
    const bool expired = std::exchange(m_windowExpired, false);

    if (image && !error) {
        const int width = int(fp_image_get_width(image));
        const int height = int(fp_image_get_height(image));
        gsize length = 0;
        const guchar* data = fp_image_get_data(image, &length);
        RawSample raw;
        raw.serNum = serNum();
        // The DPI setting wins, then what the driver says (most say nothing), then the table.
        const double ppmm = fp_image_get_ppmm(image);
        // Pixels per millimetre become dots per inch, rounded by adding a half: 19.685 * 25.4 is
        // 499.999, which gives 500, where plain truncation would give 499.
        raw.dpi = m_dpiSetting <= 0 && ppmm > 0.0 ? int(ppmm * 25.4 + 0.5) : m_dpi;
        // One byte per pixel is expected, so a 256 by 360 picture needs 92160 bytes. Widening
        // before the product keeps it from overflowing int, and a shorter buffer is not read.
        if (data && width > 0 && height > 0 && length >= gsize(width) * gsize(height)) {
            QImage picture(width, height, QImage::Format_Grayscale8);
            // Copied row by row because QImage aligns rows to 4 bytes while the source rows are
            // packed: at width 301 a row takes 304 bytes in the picture.
            for (int y = 0; y < height; ++y)
                std::memcpy(picture.scanLine(y), data + gsize(y) * gsize(width), size_t(width));
            raw.image = picture;
        } else {
            raw.poorReason = QStringLiteral("empty image");
        }
        finishTouch(raw);
        scheduleArm(0);
        return;
    }
    if (!error)
        return;
    // A retry error means a finger was there but the scan was refused. It still counts as a touch,
    // with a reason in place of an image, and the sensor is armed again without a rest.
    if (error->domain == FP_DEVICE_RETRY) {
        RawSample raw;
        raw.serNum = serNum();
        raw.dpi = m_dpi;
        raw.poorReason = retryReason(error);
        finishTouch(raw);
        scheduleArm(0);
        return;
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        // Nobody listens any more, so the reader stays disarmed until demandChanged calls arm.
        if (!m_wanted)
            return;
        // A window that passed without a touch rests the sensor; a screen that stopped and started again
        // (CANCEL, then RUN) while the cancel was on its way gets its capture at once.
        if (expired && !sensorCold()) {
            setCooling(true);
            scheduleArm(m_policy.restSeconds * 1000);
        } else {
            scheduleArm(0);
        }
        return;
    }
    // No new capture for a device that is gone; markRemoved does the reporting.
    if (g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_REMOVED) || m_removed)
        return;
    if (g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_TOO_HOT)) {
        // Lets onTemperature end this wait early, which it does not do for an ordinary rest.
        m_hot = true;
        setCooling(true);
        scheduleArm(m_policy.hotCheckSeconds * 1000);
        return;
    }
    notifyError(errorCode(error), QString::fromUtf8(error->message));
    // The one-second pause keeps a fault that returns immediately from turning into a tight loop
    // of captures and error messages.
    scheduleArm(1000);
}

void LibfprintReader::finishTouch(const RawSample& raw)
{
    // Screens see touching, the sample, then leaving, as with every backend; libfprint may report the finger
    // gone before the image has been processed.
    if (!m_touching) {
        m_touching = true;
        notifyTouching();
    }
    notifySample(raw);
    const bool stillOn = (fp_device_get_finger_status(m_device) & FP_FINGER_STATUS_PRESENT) != 0;
    // Leaving is sent now if it was held back during the capture or the finger is already off.
    // Otherwise m_touching stays true and onFingerStatus reports it later.
    if (m_leavePending || !stillOn) {
        m_leavePending = false;
        m_touching = false;
        notifyLeaving();
    }
}

// Turns status levels into events by comparing them with the remembered state, so a notification
// that changes nothing emits nothing. The flags are independent bits: a finger can be needed and
// present at once.
void LibfprintReader::onFingerStatus()
{
    const FpFingerStatusFlags status = fp_device_get_finger_status(m_device);
    const bool needed = (status & FP_FINGER_STATUS_NEEDED) != 0;
    const bool present = (status & FP_FINGER_STATUS_PRESENT) != 0;
    if (needed && !m_needed)
        Q_EMIT awaitingFinger();
    m_needed = needed;
    if (present && !m_touching) {
        m_touching = true;
        notifyTouching();
    } else if (!present && m_touching) {
        if (m_capturing) {
            // Held back so that the sample comes before the leaving; finishTouch sends it.
            m_leavePending = true;
        } else {
            m_touching = false;
            notifyLeaving();
        }
    }
}

void LibfprintReader::onTemperature()
{
    // libfprint's own model says the sensor cooled below hot: no need to wait for the next check.
    if (m_hot && !m_capturing && !sensorHot()) {
        // The timer must stop first, because arm returns while a rest is active.
        m_rest.stop();
        arm();
    }
}

// Asks the dispatcher of the application's thread, or of the current thread when no application
// exists yet. Matching by inherited class name also accepts dispatchers derived from the GLib one.
bool LibfprintBackend::qtLoopDispatchesGlib()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(
        QCoreApplication::instance() ? QCoreApplication::instance()->thread() : QThread::currentThread());
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

int LibfprintBackend::pendingOperations()
{
    return g_pendingOperations;
}

namespace {

// The finger-status and temperature properties came with libfprint 1.92 and 1.94; an older library would
// give no touch events and no heat protection, so it is refused like reader software of another version.
void requireCompatibleLibrary()
{
    // Taking a class reference makes GLib initialise the class, so its properties can be looked up
    // before any device exists.
    auto* cls = static_cast<GObjectClass*>(g_type_class_ref(FP_TYPE_DEVICE));
    const bool compatible = g_object_class_find_property(cls, "finger-status") != nullptr &&
                            g_object_class_find_property(cls, "temperature") != nullptr;
    g_type_class_unref(cls);
    if (!compatible)
        throw ReaderError(kErrorIncompatibleVersion, QStringLiteral("Versi libfprint terlalu lama (perlu 1.94)"));
}

} // namespace

LibfprintBackend::LibfprintBackend(const settings::ReaderSettings& settings, QObject* parent)
    : ReaderBackend(parent), m_settings(settings)
{
    requireCompatibleLibrary();
    if (!qtLoopDispatchesGlib()) {
        // Each tick drains all that is pending, and FALSE keeps an iteration from blocking the Qt
        // loop when there is nothing to do.
        connect(&m_pump, &QTimer::timeout, this, [] {
            while (g_main_context_pending(nullptr))
                g_main_context_iteration(nullptr, FALSE);
        });
        m_pump.start(10);
    }
    m_context = fp_context_new();
    // Both handlers must be in place before the enumeration, which reports the readers already
    // plugged in through the same signal as later arrivals.
    m_addedHandler = g_signal_connect(m_context, "device-added", G_CALLBACK(contextDeviceAdded), this);
    m_removedHandler = g_signal_connect(m_context, "device-removed", G_CALLBACK(contextDeviceRemoved), this);
    fp_context_enumerate(m_context);
}

// The context is silenced first, then the readers are deleted from a copy while the member lists
// are already empty, so a call to readers() during the deletion finds no dying reader. Closing
// operations may still be pending afterwards.
LibfprintBackend::~LibfprintBackend()
{
    g_signal_handler_disconnect(m_context, m_addedHandler);
    g_signal_handler_disconnect(m_context, m_removedHandler);
    const QList<LibfprintReader*> all = m_all;
    m_all.clear();
    m_active.clear();
    qDeleteAll(all);
    g_object_unref(m_context);
}

QList<Reader*> LibfprintBackend::readers() const
{
    QList<Reader*> list;
    for (LibfprintReader* reader : m_active)
        list.append(reader);
    return list;
}

void LibfprintBackend::onDeviceAdded(FpDevice* device)
{
    // Image readers only: the engine needs the picture. Match-on-chip readers cannot give one.
    if (!fp_device_has_feature(device, FP_DEVICE_FEATURE_CAPTURE)) {
        qWarning("gatepass: reader %s gives no images, not used", fp_device_get_name(device));
        return;
    }
    auto* reader = new LibfprintReader(device, m_settings, this);
    // Known from here on, but not offered through readers() until the open succeeds; a removal
    // during opening can therefore still be matched to its reader.
    m_all.append(reader);
    connect(reader, &LibfprintReader::opened, this, &LibfprintBackend::onReaderOpened);
    connect(reader, &LibfprintReader::openFailed, this, [this](LibfprintReader* r, const QString& error) {
        // Typically another program (fprintd) holds the reader, or the user may not open it (udev rule).
        qWarning("gatepass: reader %s could not be opened: %s", qPrintable(r->name()), qPrintable(error));
        m_all.removeOne(r);
        r->deleteLater();
    });
    connect(reader, &LibfprintReader::removedFromSystem, this, &LibfprintBackend::dropReader);
    reader->open();
}

void LibfprintBackend::onDeviceRemoved(FpDevice* device)
{
    for (LibfprintReader* reader : std::as_const(m_all)) {
        if (reader->device() == device) {
            reader->markRemoved();
            // Leaving the loop at once is required: markRemoved leads to dropReader, which changes
            // the list being walked.
            return;
        }
    }
}

void LibfprintBackend::onReaderOpened(LibfprintReader* reader)
{
    // Listed before the signal, so a slot that calls readers() already finds it.
    m_active.append(reader);
    Q_EMIT readerConnected(reader);
}

// Taken off both lists before the signal, so a listener looking for a replacement, as
// FPRegisterTemplateX does, cannot pick the same reader again. A reader that never opened goes
// without a signal. Deletion is deferred because the call comes from the reader's own signal and
// listeners still detach from it.
void LibfprintBackend::dropReader(LibfprintReader* reader)
{
    m_all.removeOne(reader);
    const bool wasActive = m_active.removeOne(reader);
    if (wasActive)
        Q_EMIT readerDisconnected(reader);
    reader->deleteLater();
}

} // namespace gp::readers
