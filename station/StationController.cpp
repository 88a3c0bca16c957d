// The station's controller: loading, the readers, the idle timer, and the sample flow (picture, poor scan,
// identification, recording, result).
#include "station/StationController.h"

#include "core/Globals.h"
#include "core/db/DbError.h"
#include "core/db/Dialect.h"
#include "core/db/LostConnections.h"
#include "core/db/Query.h"
#include "core/db/StatementWatchdog.h"
#include "core/db/WaitBudget.h"
#include "core/settings/ProgramOptions.h"
#include "fingerprint/readers/ReaderError.h"
#include "fingerprint/readers/ReaderList.h"
#include "station/AdminScreens.h"
#include "station/Housekeeping.h"
#include "ui/MessageBox.h"
#include "util/Log.h"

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
    connect(&m_reconnector, &db::Reconnector::reconnected, this, &StationController::connectionBack);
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
        dev->subscribeReader(m_window);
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
    m_preload.cancel();
    m_timer2.stop();
    m_reconnector.stop();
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
        reconnectIfLost(e);
        ui::MessageBox::show(m_window, QStringLiteral("Error"), e.description(), ui::MessageBox::Icon::Critical);
    }
    // The department's records, made match-ready while nobody touches yet.
    m_preload.start(department);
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
        // A key the housekeeping withdrew is no key any more: nobody may read it off the screen and use it.
        if (keyShown() && !shownKeyStillIssued())
            clear();
    } catch (const db::DbError& e) {
        // Nobody may be at the station: say it on the result line, keep running, try again in five minutes.
        qWarning().noquote() << "gatepass: idle housekeeping failed:" << e.description();
        reconnectIfLost(e);
        setEvent(e.connectionLost() ? kConnectionLost : kHousekeepingFailed + e.description(), kRed);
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
    // The finger's leaving went unanswered during the pause, so the status line still reports the last attempt;
    // the station takes touches again and says so. A reader unplugged or cooling meanwhile keeps its own text.
    if (m_status == kDone)
        m_status = kPlaceFinger;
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

void StationController::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    Q_EMIT changed();
    Q_EMIT workingChanged(working);
}

void StationController::reconnectIfLost(const db::DbError& error)
{
    if (!error.connectionLost())
        return;
    // Already retrying: the touch asks for the next attempt now rather than after the pause.
    if (m_reconnector.retrying())
        m_reconnector.attemptNow();
    else
        m_reconnector.start();
}

QString StationController::databaseTrouble(const db::DbError& error)
{
    reconnectIfLost(error);
    if (error.connectionLost())
        return kConnectionLost;
    // A connection that never opened (a failed database switch) has no link to lose, but there is
    // none: the operator chooses the database again, and no login is retried behind their back.
    if (!gConn().isOpen())
        return kConnectionLost;
    return kDatabaseFailed;
}

void StationController::connectionBack()
{
    if (m_event == kConnectionLost)
        setEvent(kConnectionBack, kBlue);
}

void StationController::sampleAcquired(const readers::RawSample& pRawSample)
{
    if (!m_readerReady || m_busy || m_pause.paused())
        return;
    if (QDateTime::currentMSecsSinceEpoch() - pRawSample.takenMs > kStaleTouchMs) {
        dropStaleTouch();
        return;
    }
    m_busy = true;
    // Every attempt takes the administration rights away until a senior user is identified again.
    hideRegister();
    // The previous person's name and key go at once: nobody may read them as the new result while the
    // comparison and the database work run.
    m_user.clear();
    m_key.clear();
    m_event.clear();

    readers::Sample sample = readers::convertRawSample(pRawSample);
    sample.PictureOrientation = 1;
    sample.PictureWidth = float(m_pictureSize.width());
    sample.PictureHeight = float(m_pictureSize.height());
    m_picture = sample.Picture();
    m_status = kWaitingForDatabase;
    setWorking(true);

    biometrics::FeatureExtraction fx;
    try {
        fx = biometrics::extractFeatures(sample);
    } catch (const std::exception& e) {
        qWarning().noquote() << "gatepass: feature extraction failed:" << e.what();
    }

    m_status = kDone;
    if (fx.poor) {
        m_idleTicks = 0;
        // Nothing was identified: the line's plain colour, never the blue of the result before.
        m_event = kPoorScan;
        m_eventColour = kBlack;
    } else {
        identifyAndIssue(fx.featureSet);
    }
    m_busy = false;
    setWorking(false);
}

void StationController::dropStaleTouch()
{
    hideRegister();
    m_user.clear();
    m_key.clear();
    m_picture = QImage();
    // While the server is away that is what the next person must read.
    const bool lost = db::connectionMarkedLost(db::sharedConnectionName());
    setEvent(lost ? kConnectionLost : kStaleTouch, kRed);
}

void StationController::identifyAndIssue(const biometrics::FeatureSet& featureSet)
{
    db::WaitBudget budget(qint64(settings::databaseTimeoutMs()) + db::StatementWatchdog::kAnswerSlackMs);
    // A connection already known to be gone was tried again by the first statement; only a loss found
    // by this attempt is worth the second try.
    const bool knownLost = db::connectionMarkedLost(db::sharedConnectionName());
    try {
        try {
            identifyAndIssueOnce(featureSet);
        } catch (const db::DbError& e) {
            if (!e.connectionLost() || knownLost)
                throw;
            qWarning().noquote() << "gatepass: connection lost, the attempt runs once more:" << e.description();
            identifyAndIssueOnce(featureSet);
        }
    } catch (const db::DbError& e) {
        // The short text on the result line; the driver's text for whoever looks at the console.
        qWarning().noquote() << "gatepass: identification ended by a database failure:" << e.what();
        m_user.clear();
        m_key.clear();
        m_event = databaseTrouble(e);
        m_eventColour = kRed;
    } catch (const std::exception& e) {
        qWarning().noquote() << "gatepass: identification ended by a failure:" << e.what();
    }
}

void StationController::identifyAndIssueOnce(const biometrics::FeatureSet& featureSet)
{
    m_eventColour = kBlack;
    // A preload still reading is not waited for: its wait would come on top of this touch's own bound.
    m_preload.joinIfFinished();
    const std::optional<Person> person = identify(m_department, featureSet);
    QString key;
    bool ok = false;
    if (person) {
        if (m_department == Department::Finance) {
            if (usesLevels())
                gLevel = person->level;
            key = recordFinance(*person);
            ok = !key.isEmpty();
        } else {
            recordAoVisit(person->code, person->name);
            ok = true;
        }
    }
    if (ok) {
        const bool finance = m_department == Department::Finance;
        m_user = finance ? person->code : person->name;
        m_key = finance ? key : person->code;
        m_keyDepartment = m_department;
        m_eventColour = kBlue;
        if (finance && usesLevels() && person->level <= 2) {
            m_registerLevel = person->level;
            m_registerVisible = true;
        }
        log::event(finance ? QStringLiteral("key issued") : QStringLiteral("AO visit recorded"), person->code);
    } else {
        log::event(person ? QStringLiteral("touch failed: no key issued")
                          : QStringLiteral("touch failed: not identified"),
                   person ? person->code : QString());
        m_event = kFailed;
        m_eventColour = kRed;
    }
    m_idleTicks = 0;
    // Only who the finger belongs to counts here; a refused key is no failed identification.
    countAttempt(person.has_value());
}

void StationController::openRegister(QWidget* parent)
{
    if (!m_registerVisible)
        return;
    const AdminScreens& hooks = AdminScreens::installed();
    const AdminScreens::Opener& open = m_department == Department::Finance ? hooks.userMaintenance : hooks.aoEnrolment;
    if (!open) {
        ui::MessageBox::show(parent, QStringLiteral("Informasi"), kAdminScreenMissing,
                             ui::MessageBox::Icon::Information);
        return;
    }
    gLevel = m_registerLevel;
    // The administration screen covers the station: a touch meanwhile would issue a key nobody sees and
    // change gLevel under the open screen, so the station takes no samples until it is back on top.
    const bool wasBusy = m_busy;
    m_busy = true;
    try {
        open(parent);
    } catch (const std::exception& e) {
        ui::MessageBox::show(parent, QString(), QString::fromUtf8(e.what()));
    }
    m_busy = wasBusy;
}

void StationController::showCheckOutEntry()
{
    if (!m_registerVisible)
        return;
    m_checkOutEntry = true;
    Q_EMIT changed();
}

void StationController::checkOut(const QString& userName)
{
    if (!m_checkOutEntry)
        return;
    try {
        const int rows =
            db::execute(QStringLiteral("UPDATE GENERATE SET STATUS = 'OUT', TGL_OUT = ") +
                            db::dialect().serverStampSql() + QStringLiteral(" WHERE USERID = ? AND STATUS = 'IN'"),
                        {userName.toUpper()})
                .numRowsAffected();
        setEvent(rows > 0 ? QStringLiteral("Check-out %1 tersimpan").arg(userName.toUpper())
                          : QStringLiteral("Tidak ada key IN untuk %1").arg(userName.toUpper()),
                 kBlack);
    } catch (const db::DbError& e) {
        reconnectIfLost(e);
        ui::MessageBox::show(m_window, QStringLiteral("Error"), e.description(), ui::MessageBox::Icon::Critical);
    }
    m_checkOutEntry = false;
    Q_EMIT changed();
}

} // namespace gp::station
