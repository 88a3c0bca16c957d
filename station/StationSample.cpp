// The sample flow of the station: picture, poor scan, identification, recording, result.
#include "station/StationController.h"

#include "core/Globals.h"
#include "core/db/DbError.h"
#include "core/db/Query.h"
#include "fingerprint/readers/ReaderError.h"
#include "station/AdminScreens.h"
#include "ui/MessageBox.h"

#include <QDebug>

namespace gp::station {

void StationController::sampleAcquired(const readers::RawSample& pRawSample)
{
    if (!m_readerReady || m_busy || m_pause.paused())
        return;
    m_busy = true;
    // Every attempt takes the administration rights away until a senior user is identified again.
    hideRegister();

    readers::Sample sample = readers::convertRawSample(pRawSample);
    sample.PictureOrientation = 1;
    sample.PictureWidth = float(m_pictureSize.width());
    sample.PictureHeight = float(m_pictureSize.height());
    m_picture = sample.Picture();
    Q_EMIT changed();

    readers::FeatureExtraction fx;
    try {
        fx = readers::extractFeatures(sample, readers::kPurposeVerification);
    } catch (const std::exception& e) {
        qWarning().noquote() << "gatepass: feature extraction failed:" << e.what();
    }

    m_user.clear();
    m_key.clear();
    m_event.clear();
    m_status = kDone;
    if (fx.poor) {
        m_idleTicks = 0;
        m_event = kPoorScan;
    } else {
        identifyAndIssue(fx.featureSet);
    }
    m_busy = false;
    Q_EMIT changed();
}

void StationController::identifyAndIssue(const readers::FeatureSet& featureSet)
{
    m_personName.clear();
    m_eventColour = kBlack;
    try {
        const std::optional<Person> person = identify(m_department, featureSet);
        QString key;
        bool ok = false;
        if (person) {
            m_personCode = person->code;
            m_personName = person->name;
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
            m_eventColour = kBlue;
            if (finance && usesLevels() && person->level <= 2) {
                m_registerLevel = person->level;
                m_registerVisible = true;
            }
        } else {
            m_event = kFailed;
            m_eventColour = kRed;
        }
        m_idleTicks = 0;
        // Only who the finger belongs to counts here; a refused key is no failed identification.
        countAttempt(person.has_value());
    } catch (const std::exception& e) {
        // A failing statement ends the attempt without a message, as it always did; the operator
        // sees no key and scans again. Keep the driver's text for whoever looks at the console.
        qWarning().noquote() << "gatepass: identification ended by a failure:" << e.what();
    }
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
        const int rows = db::execute(QStringLiteral("UPDATE GENERATE SET STATUS = 'OUT', TGL_OUT = ? "
                                                    "WHERE USERID = ? AND STATUS = 'IN'"),
                                     {serverStamp(), userName.toUpper()})
                             .numRowsAffected();
        setEvent(rows > 0 ? QStringLiteral("Check-out %1 tersimpan").arg(userName.toUpper())
                          : QStringLiteral("Tidak ada key IN untuk %1").arg(userName.toUpper()),
                 kBlack);
    } catch (const db::DbError& e) {
        ui::MessageBox::show(m_window, QStringLiteral("Error"), e.description(), ui::MessageBox::Icon::Critical);
    }
    m_checkOutEntry = false;
    Q_EMIT changed();
}

} // namespace gp::station
