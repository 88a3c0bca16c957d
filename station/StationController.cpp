#include "station/StationController.h"

#include "core/Globals.h"
#include "core/db/DbError.h"
#include "fingerprint/readers/ReaderError.h"
#include "fingerprint/readers/ReaderList.h"
#include "station/Housekeeping.h"
#include "ui/MessageBox.h"

#include <QDebug>
#include <QWidget>

namespace gp::station {

StationController::StationController(QObject* parent) : QObject(parent)
{
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer2.setInterval(kIdleIntervalMs);
    connect(&m_timer2, &QTimer::timeout, this, &StationController::idleTick);
    connect(&m_pause, &FailedTouchPause::countdown, this, &StationController::showPauseCountdown);
    connect(&m_pause, &FailedTouchPause::ended, this, &StationController::endPause);
}

StationController::~StationController()
{
    unload();
}

void StationController::load(QWidget* window)
{
    m_window = window;
    loadHousekeeping();
    m_idleTicks = 0;
    m_personCode.clear();
    m_readerReady = false;
    m_pause.loadOptions();
    selectDepartment(Department::Finance);
    setStatus(kActivating);
    startReaders(window);
    m_timer2.start();
}

void StationController::startReaders(QWidget* window)
{
    try {
        m_devices = new readers::ReaderList(this);
        connect(m_devices, &readers::ReaderList::DeviceConnected, this, &StationController::deviceConnected);
        connect(m_devices, &readers::ReaderList::DeviceDisconnected, this, &StationController::deviceDisconnected);
        if (m_devices->readerCount() != 0) {
            subscribeAll();
            setStatus(kPlaceFinger);
        } else {
            setStatus(kNoReader);
        }
        m_readerReady = true;
    } catch (const readers::ReaderError& e) {
        // Reader software of a version we cannot drive ends the program, as start-up says.
        if (e.code() == readers::kErrorIncompatibleVersion)
            throw;
        ui::MessageBox::show(window, QStringLiteral("Informasi"), e.description(), ui::MessageBox::Icon::Information);
    }
}

void StationController::subscribeAll()
{
    for (readers::ReaderDevice* dev : *m_devices) {
        connect(dev, &readers::ReaderDevice::FingerTouching, this, &StationController::fingerTouching,
                Qt::UniqueConnection);
        connect(dev, &readers::ReaderDevice::FingerLeaving, this, &StationController::fingerLeaving,
                Qt::UniqueConnection);
        connect(dev, &readers::ReaderDevice::SampleAcquired, this, &StationController::sampleAcquired,
                Qt::UniqueConnection);
        connect(dev, &readers::ReaderDevice::Cooling, this, &StationController::readerCooling, Qt::UniqueConnection);
        connect(dev, &readers::ReaderDevice::Error, this, &StationController::readerError, Qt::UniqueConnection);
        dev->subscribeReader(2, m_window);
    }
}

void StationController::unsubscribeAll()
{
    if (!m_devices)
        return;
    for (readers::ReaderDevice* dev : *m_devices) {
        try {
            dev->unsubscribeReader();
            disconnect(dev, nullptr, this, nullptr);
        } catch (...) {
        }
    }
}

void StationController::unload()
{
    m_timer2.stop();
    unsubscribeAll();
    delete m_devices.data();
    m_devices = nullptr;
}

void StationController::loadHousekeeping()
{
    appHISGENERATE();
    delFINGERAO();
}

void StationController::idleHousekeeping()
{
    delFINGERAO();
    appHISGENERATE();
}

void StationController::departmentHousekeeping(Department department)
{
    if (department == Department::Marketing)
        delFINGERAO();
}

QString StationController::recordFinance(const Person& person)
{
    return m_issuer.issue(person.code, person.storedPassword);
}

void StationController::selectDepartment(Department department)
{
    m_department = department;
    try {
        departmentHousekeeping(department);
    } catch (const db::DbError& e) {
        // The operator chose; tell them, and keep the station running on the chosen department.
        ui::MessageBox::show(m_window, QStringLiteral("Error"), e.description(), ui::MessageBox::Icon::Critical);
    }
    Q_EMIT changed();
}

void StationController::fingerTouching()
{
    // While paused the station takes no samples, so it does not claim to process one either.
    if (m_pause.paused())
        return;
    setStatus(kProcessing);
}

void StationController::readerCooling(bool cooling)
{
    setStatus(cooling ? kCooling : kPlaceFinger);
}

void StationController::readerError(int, const QString& description)
{
    setEvent(description, kRed);
}

void StationController::fingerLeaving()
{
    if (m_pause.paused())
        return;
    setStatus(kPlaceFinger);
}

void StationController::deviceConnected(const QString&)
{
    if (m_devices && m_devices->readerCount() != 0) {
        subscribeAll();
        setStatus(kPlaceFinger);
    }
}

void StationController::deviceDisconnected(const QString&)
{
    setStatus(kNoReader);
    unsubscribeAll();
}

void StationController::idleTick()
{
    if (++m_idleTicks < kIdleTicksForHousekeeping)
        return;
    m_checkOutEntry = false;
    hideRegister();
    try {
        idleHousekeeping();
    } catch (const db::DbError& e) {
        // Nobody may be at the station: say it on the result line, keep running, try again in five minutes.
        qWarning().noquote() << "gatepass: idle housekeeping failed:" << e.description();
        setEvent(kHousekeepingFailed + e.description(), kRed);
    }
    m_idleTicks = 0;
    Q_EMIT changed();
}

void StationController::clear()
{
    m_user.clear();
    m_key.clear();
    m_event.clear();
    m_picture = QImage();
    m_checkOutEntry = false;
    hideRegister();
    // The countdown stays: the operator clears a result, not the pause.
    if (m_pause.paused())
        showPauseCountdown(m_pause.secondsLeft());
    Q_EMIT changed();
}

void StationController::hideRegister()
{
    m_registerVisible = false;
}

void StationController::countAttempt(bool identified)
{
    if (identified)
        m_pause.recordSuccess();
    else
        m_pause.recordFailure();
}

void StationController::showPauseCountdown(int secondsLeft)
{
    setEvent(kPausedAfterFailures.arg(secondsLeft), kRed);
}

void StationController::endPause()
{
    setEvent(QString(), kBlack);
}

void StationController::setEvent(const QString& text, const QColor& colour)
{
    m_event = text;
    m_eventColour = colour;
    Q_EMIT changed();
}

void StationController::setStatus(const QString& text)
{
    m_status = text;
    Q_EMIT changed();
}

} // namespace gp::station
