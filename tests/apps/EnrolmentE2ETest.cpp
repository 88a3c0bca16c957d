// End to end with the demo database: an administrator identified at the station opens user
// maintenance, adds a new user, enrols the new user's finger through F2 (image first, then the
// four samples), and the new user's touch at the station is then identified and given a key.
// Likewise an AO of the demo's collector list without a fingerprint is enrolled from Register
// with "Marketing" chosen and is then recorded at the station.
#include "apps/gatepass/AdminHooks.h"
#include "apps/gatepass/GatepassEdition.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "core/db/Query.h"
#include "core/settings/ProtectedPassword.h"
#include "core/settings/pfiPARM.h"
#include "fingerprint/readers/Readers.h"
#include "fingerprint/screens/formREGFINGERAO.h"
#include "fingerprint/synthetic/SyntheticFinger.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"
#include "ui/FlexGrid.h"
#include "ui/ModalOpener.h"
#include "users/UserPanel.h"
#include "users/formUSER.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fingers that belong to nobody in the demo database (their seed differs from the demo's).
QImage newFinger(int fingerNo, int impression)
{
    // fingerNo indexes this table and must be 0 or 1. The two entries differ in their second
    // number, so the new user and the new AO have different fingers.
    static const gp::engine::SyntheticFinger fingers[] = {{4242, 3}, {4242, 4}};
    const gp::engine::Image image = fingers[fingerNo].impression(impression);
    // This view borrows the pixels of the local image and takes the row length from its step, as
    // rows may be padded. The copy returned below owns its data and stays valid after the image is
    // destroyed.
    const QImage view(image.pixels.data, image.width(), image.height(), static_cast<qsizetype>(image.pixels.step),
                      QImage::Format_Grayscale8);
    return view.copy();
}
QImage newUsersFinger(int impression)
{
    return newFinger(0, impression);
}
QImage newAosFinger(int impression)
{
    return newFinger(1, impression);
}

// Finds a widget by type and object name together. A wrong name is reported with its text, which
// tells a maintainer which control was renamed or has another type.
template <typename T> T* child(QWidget* screen, const char* name)
{
    T* widget = screen->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}
QString labelText(QWidget* screen, const char* name)
{
    return child<QLabel>(screen, name)->text();
}
QVariant value(const QString& sql, const QVariantList& params)
{
    return gp::db::scalar(sql, params);
}

// The image capture screen as the operator uses it: check whose finger it is, RUN, one touch, Save.
int captureOneImage(QDialog* capture, gp::readers::SimulatedBackend* sim, const QString& whose, const QImage& finger)
{
    // Checks the name before touching, so an image captured for the wrong person is noticed. RUN
    // must come before the touch and Save after it.
    EXPECT_EQ(labelText(capture, "lblUSER"), whose);
    child<QPushButton>(capture, "cmdRUN")->click();
    sim->reader()->touch(finger);
    child<QPushButton>(capture, "cmdSAVE")->click();
    return int(QDialog::Rejected);
}

// Four touches of impressions 1 to 4, the samples an enrolment asks for.
void touchFourTimes(gp::readers::SimulatedBackend* sim, QImage (*finger)(int))
{
    // Impressions 1 to 4 serve as samples, 5 as the stored image and 6 as the later touch at the
    // station. The station therefore has to recognise the finger from an impression it has not
    // been given before.
    for (int impression = 1; impression <= 4; ++impression)
        sim->reader()->touch(finger(impression));
}

// Builds the demo with the external tool, points the station's settings at it and catches message
// boxes. A test calls makeDemoDatabase first, then pointTheStationAtTheDemo, installs the
// simulated reader and the administration screens, and only then runs the program's main routine.
class EnrolmentE2E : public ::testing::Test
{
protected:
    // Undoes the process-wide state a test installs: screens, reader backend, shared connection
    // and globals. It runs before the fixture's members are destroyed, so the database is closed
    // before its temporary folder is removed.
    void TearDown() override
    {
        gp::station::AdminScreens::installed() = gp::station::AdminScreens{};
        gp::readers::resetReaderBackend();
        // Passing false fetches the connection without opening it, so a test that was skipped
        // early does not open a database here.
        QSqlDatabase::database(gp::db::kSharedConnectionName, false).close();
        gp::resetGlobals();
    }

    // The demo database and its finger images, made by gatepass-admin as the demo script does.
    bool makeDemoDatabase()
    {
        // False means only that the tool is not built, which the tests turn into a skip. A run
        // that fails is recorded as a test failure and still returns true.
        const QString tool = gp::test::builtProgram(QStringLiteral("tools/admin/gatepass-admin"));
        if (!QFile::exists(tool))
            return false;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Gives the tool a settings folder of its own, so that what it stores there does not mix
        // with the settings the station is given.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_settings.filePath(QStringLiteral("tool-config")));
        process.setProcessEnvironment(env);
        process.start(tool,
                      {QStringLiteral("demo-db"), QStringLiteral("--folder"), m_data.path(), QStringLiteral("--name"),
                       QStringLiteral("DEMO"), QStringLiteral("--fingers"), fingers(), QStringLiteral("--yes")});
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return true;
    }
    QString fingers() const { return m_data.filePath(QStringLiteral("fingers")); }

    void pointTheStationAtTheDemo()
    {
        // The file is closed, and its text flushed, when this local object is destroyed at the end
        // of the function, before the program's main routine gets the path.
        QFile paramcab(m_settings.filePath(QStringLiteral("PARAMCAB.TXT")));
        ASSERT_TRUE(paramcab.open(QIODevice::WriteOnly));
        paramcab.write("TESTCAB\n");
        m_parameterFile = paramcab.fileName();
        gp::pfiPARM& parm = gp::pfiPARM::instance();
        parm.setRParm(QStringLiteral("SERVER"), QStringLiteral("SQLITE:") + m_data.path());
        parm.setRParm(QStringLiteral("DBAR1"), QStringLiteral("DEMO"));
        parm.setRParm(QStringLiteral("UID"), QString());
        parm.setRParm(QStringLiteral("PWD"), gp::settings::protectPassword(QString()));
        parm.setRParm(QStringLiteral("COMPLETE"), QStringLiteral("1"));
    }

    gp::test::TempSettings m_settings;
    gp::test::MessageCapture m_boxes;
    QTemporaryDir m_data;
    // Set by pointTheStationAtTheDemo and handed to the edition, so that call must come before the
    // edition is used.
    QString m_parameterFile;
};

// The screens open inside one another: the station's Register click runs user maintenance, F2
// there runs the enrolment, and its image button runs the capture. Each lambda drives one screen,
// and a click that opens another returns only after that one has been driven.
TEST_F(EnrolmentE2E, aNewUserEnrolledThroughF2IsIssuedAKeyAtTheStation)
{
    if (!makeDemoDatabase())
        GTEST_SKIP() << "gatepass-admin is not built; it makes the demo database";
    pointTheStationAtTheDemo();
    gp::readers::SimulatedBackend* sim = gp::readers::installSimulatedReader();
    gp::apps::installAdminScreens(gp::station::AdminScreens::installed());

    // Copied out of the station's labels while the screen is open, for the checks made after the
    // main routine has returned.
    QString key;
    QString identified;
    const auto driveStation = [&](QDialog* station) {
        // The administrator, with a touch from the demo's finger folder.
        EXPECT_TRUE(sim->reader()->touchFile(QDir(fingers()).filePath(QStringLiteral("ADMIN - 0 (1).png"))));
        EXPECT_EQ(labelText(station, "lblUSER"), QStringLiteral("ADMIN"));
        // The whole chain of user maintenance, enrolment and capture happens within this click.
        // The touch that follows therefore already finds the new finger enrolled.
        QTest::mouseClick(child<QPushButton>(station, "cmdREGISTER"), Qt::LeftButton);
        // Back from user maintenance: the new user touches the reader.
        sim->reader()->touch(newUsersFinger(6));
        identified = labelText(station, "lblUSER");
        key = labelText(station, "lblKEY");
        return int(QDialog::Rejected);
    };
    const auto driveUsers = [&](gp::users::formUSER* users) {
        gp::users::UserPanel* panel = users->panel();
        QTest::keyClick(users->grid(), Qt::Key_Insert);
        QTest::keyClicks(panel->txtNMUSER, QStringLiteral("nina"));
        panel->txtPASSWORD->setText(QStringLiteral("nina2026"));
        panel->optLEVEL[4]->click();
        panel->txtKODECAB->setText(QStringLiteral("JKT"));
        panel->cmdSAVE->click();
        // Looked at before F2, so a complaint about the entered data shows up here and is not
        // mixed with the two messages of the enrolment.
        EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(u'|').toStdString();
        gp::ui::FlexGrid* grid = users->grid();
        // Finds the saved user from row 1 on. The name was typed as "nina" but is listed as
        // "NINA", so the comparison uses capitals.
        for (int row = 1; row < grid->rows(); ++row)
            if (grid->textMatrix(row, 0) == QStringLiteral("NINA"))
                grid->setCurrentCell(row, 0);
        // F2 acts on the current row, which is why NINA's row is selected first; the capture
        // screen later confirms the name.
        QTest::keyClick(grid, Qt::Key_F2);
        return int(QDialog::Rejected);
    };
    const auto driveEnrolment = [&](QDialog* enrolment) {
        EXPECT_FALSE(child<QPushButton>(enrolment, "cmdSTART")->isEnabled()); // no image yet
        // This click opens the capture screen and returns after driveCapture has saved an image.
        // Only then may cmdSTART be enabled, and the samples are touched only after it is clicked.
        child<QPushButton>(enrolment, "chameleonButton1")->click();
        EXPECT_TRUE(child<QPushButton>(enrolment, "cmdSTART")->isEnabled());
        child<QPushButton>(enrolment, "cmdSTART")->click();
        touchFourTimes(sim, newUsersFinger);
        // Hands back the result the screen set itself, not a fixed one, so its caller sees the
        // real outcome of the enrolment.
        return enrolment->result();
    };
    const auto driveCapture = [&](QDialog* capture) {
        return captureOneImage(capture, sim, QStringLiteral("NINA"), newUsersFinger(5));
    };
    // Picks the driver by object name; formUSER is cast instead because its driver needs the grid
    // and the panel. A dialog that is not expected gets Rejected, so it does not wait for input.
    gp::test::ModalCapture modals([&](QDialog* dialog) {
        const QString name = dialog->objectName();
        if (name == QStringLiteral("formFINGER"))
            return driveStation(dialog);
        if (auto* users = qobject_cast<gp::users::formUSER*>(dialog))
            return driveUsers(users);
        if (name == QStringLiteral("formREGFINGER"))
            return driveEnrolment(dialog);
        if (name == QStringLiteral("formGETFINGER"))
            return driveCapture(dialog);
        return int(QDialog::Rejected);
    });
    gp::core::Edition edition = gp::apps::gatepassEdition();
    edition.parameterFile = m_parameterFile;

    EXPECT_EQ(gp::core::mdlMAIN(edition), 0) << m_boxes.texts().join(u'|').toStdString();

    // The list is compared in opening order, which proves the nesting: the capture comes last
    // because it is opened from the enrolment.
    EXPECT_EQ(modals.opened(), (QStringList{"formFINGER", "formUSER", "formREGFINGER", "formGETFINGER"}));
    EXPECT_EQ(m_boxes.texts(), (QStringList{"Finger berhasil disimpan", "DATA FINGER BERHASIL DISIMPAN"}));
    EXPECT_EQ(identified, QStringLiteral("NINA"));
    EXPECT_EQ(key.size(), 10);
    // The key shown on the screen must be the one stored for the user, not merely one of the right
    // length.
    EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM GENERATE WHERE USERID = ?"), {QStringLiteral("NINA")}).toString(),
              key);
    // A Windows bitmap file starts with the letters BM, so this checks that a picture was stored
    // and in which format.
    EXPECT_TRUE(value(QStringLiteral("SELECT imgfinger FROM TBLUSER WHERE namauser = ?"), {QStringLiteral("NINA")})
                    .toByteArray()
                    .startsWith("BM"));
}

// Takes the Marketing way through the same station: Register leads straight to the AO enrolment
// without user maintenance. The name comes from the collector list, and the final touch must leave
// a record in DAFTARAO.
TEST_F(EnrolmentE2E, anAoEnrolledFromRegisterIsRecordedAtTheStation)
{
    if (!makeDemoDatabase())
        GTEST_SKIP() << "gatepass-admin is not built; it makes the demo database";
    pointTheStationAtTheDemo();
    gp::readers::SimulatedBackend* sim = gp::readers::installSimulatedReader();
    gp::apps::installAdminScreens(gp::station::AdminScreens::installed());

    const auto driveStation = [&](QDialog* station) {
        EXPECT_TRUE(sim->reader()->touchFile(QDir(fingers()).filePath(QStringLiteral("ADMIN - 0 (1).png"))));
        // Marketing has to be chosen before Register is clicked, since the choice decides which
        // screen opens. The administrator touches first, while Finance is still selected.
        child<QRadioButton>(station, "optBAGIAN(1)")->click();
        QTest::mouseClick(child<QPushButton>(station, "cmdREGISTER"), Qt::LeftButton);
        sim->reader()->touch(newAosFinger(6));
        return int(QDialog::Rejected);
    };
    const auto driveEnrolment = [&](QDialog* enrolment) {
        // The code field works on focus, as on a real desktop.
        enrolment->show();
        // Keyboard focus is given only to widgets of an active window, so the screen is shown and
        // activated before the code field is used.
        QApplication::setActiveWindow(enrolment);
        EXPECT_TRUE(QTest::qWaitForWindowActive(enrolment));
        auto* code = child<QLineEdit>(enrolment, "txtKODE");
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("a0003"));
        // Return completes the entry: the code typed as "a0003" must bring up the name YUSUF
        // HAKIM, and the capture screen then shows it with the code as A0003.
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_EQ(child<QLineEdit>(enrolment, "txtUSER")->text(), QStringLiteral("YUSUF HAKIM"));
        EXPECT_FALSE(child<QPushButton>(enrolment, "cmdSTART")->isEnabled());
        child<QPushButton>(enrolment, "chameleonButton1")->click();
        child<QPushButton>(enrolment, "cmdSTART")->click();
        touchFourTimes(sim, newAosFinger);
        return enrolment->result();
    };
    const auto driveCapture = [&](QDialog* capture) {
        return captureOneImage(capture, sim, QStringLiteral("YUSUF HAKIM (A0003)"), newAosFinger(5));
    };
    gp::test::ModalCapture modals([&](QDialog* dialog) {
        const QString name = dialog->objectName();
        if (name == QStringLiteral("formFINGER"))
            return driveStation(dialog);
        if (name == QStringLiteral("formREGFINGERAO"))
            return driveEnrolment(dialog);
        if (name == QStringLiteral("formGETFINGERAO"))
            return driveCapture(dialog);
        return int(QDialog::Rejected);
    });
    gp::core::Edition edition = gp::apps::gatepassEdition();
    edition.parameterFile = m_parameterFile;

    EXPECT_EQ(gp::core::mdlMAIN(edition), 0) << m_boxes.texts().join(u'|').toStdString();

    EXPECT_EQ(modals.opened(), (QStringList{"formFINGER", "formREGFINGERAO", "formGETFINGERAO"}));
    EXPECT_EQ(m_boxes.texts(), (QStringList{"Finger berhasil disimpan", "DATA FINGER BERHASIL DISIMPAN"}));
    // Trimmed, so that blanks padding the stored name do not matter.
    EXPECT_EQ(value(QStringLiteral("SELECT nama FROM FINGERAO WHERE kode = ?"), {QStringLiteral("A0003")})
                  .toString()
                  .trimmed(),
              QStringLiteral("YUSUF HAKIM"));
    // Exactly one row: the station touch is recorded, and neither the enrolment nor a repeat adds
    // another.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM DAFTARAO WHERE KODEAO = ?"), {QStringLiteral("A0003")}).toInt(), 1);
}

} // namespace
