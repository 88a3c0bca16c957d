// gatepass end to end: start-up with the program's own edition and Register hooks, the station
// screen driven through the simulated reader, and user maintenance ("Finance") and AO enrolment
// ("Marketing") opened over it.
#include "apps/gatepass/AdminHooks.h"
#include "apps/gatepass/GatepassEdition.h"
#include "core/Startup.h"
#include "core/settings/ProtectedPassword.h"
#include "core/settings/pfiPARM.h"
#include "station/formFINGER.h"
#include "tests/station/StationFixture.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace gp::test {
namespace {

class GatepassStationTest : public StationTest
{
protected:
    void TearDown() override
    {
        // installed() hands out a shared object that keeps the hooks after the test; assigning a
        // default-constructed one removes them.
        station::AdminScreens::installed() = station::AdminScreens{};
        // Start-up opened the program's own connection to the scratch database; let it go first.
        QSqlDatabase::database(db::kSharedConnectionName, false).close();
        StationTest::TearDown();
    }
};

// The whole program runs inside the single call to mdlMAIN(); the handler given to ModalCapture
// plays the person at the screen, and the results are checked once start-up has returned.
TEST_P(GatepassStationTest, TouchIssuesKeyAndRegisterOpensTheAdministrationScreens)
{
    addUser(QStringLiteral("ADMIN"), 0, 1);
    QFile paramcab(m_settings.filePath(QStringLiteral("PARAMCAB.TXT")));
    // The file is closed before mdlMAIN() reads it, so that the buffered text has reached the
    // disk.
    ASSERT_TRUE(paramcab.open(QIODevice::WriteOnly));
    paramcab.write("TESTCAB\n");
    paramcab.close();
    pfiPARM& parm = pfiPARM::instance();
    // COMPLETE is set to 1 along with the rest so that start-up goes straight to the station;
    // otherwise the setup screen would come first. The password is stored in its protected form.
    parm.setRParm(QStringLiteral("SERVER"), scratch().server());
    parm.setRParm(QStringLiteral("DBAR1"), scratch().databaseName());
    parm.setRParm(QStringLiteral("UID"), scratch().user());
    parm.setRParm(QStringLiteral("PWD"), settings::protectPassword(scratch().password()));
    parm.setRParm(QStringLiteral("COMPLETE"), QStringLiteral("1"));
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    apps::installAdminScreens(station::AdminScreens::installed());

    QString key;
    // The handler is re-entered: clicking Register inside formFINGER opens another dialog, which
    // arrives here as well and is rejected at once, so the click returns and the script goes on.
    ModalCapture modals([&](QDialog* dialog) {
        if (dialog->objectName() != QStringLiteral("formFINGER"))
            return int(QDialog::Rejected); // formUSER: opened, then closed
        sim->reader()->touch(syntheticFinger(1, 5));
        // The label is read straight after touch(), so the key has to be issued within that call.
        key = dialog->findChild<QLabel*>(QStringLiteral("lblKEY"))->text();
        auto* registerButton = dialog->findChild<QPushButton*>(QStringLiteral("cmdREGISTER"));
        EXPECT_TRUE(registerButton->isVisibleTo(dialog));
        QTest::mouseClick(registerButton, Qt::LeftButton);
        // Choosing this option between the two clicks is what sends the same button to
        // formREGFINGERAO instead of formUSER.
        QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("optBAGIAN(1)")), Qt::LeftButton);
        QTest::mouseClick(registerButton, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    core::Edition edition = apps::gatepassEdition();
    edition.parameterFile = paramcab.fileName();

    EXPECT_EQ(core::mdlMAIN(edition), 0) << m_boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(modals.opened(), (QStringList{QStringLiteral("formFINGER"), QStringLiteral("formUSER"),
                                            QStringLiteral("formREGFINGERAO")}));
    EXPECT_EQ(key.size(), 10);
    // The key shown must be the one stored, not just one of the right length.
    EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM GENERATE WHERE USERID = 'ADMIN'")).toString(), key);
    EXPECT_EQ(gLevel, 0);
}

GP_DATABASE_TEST_SUITE(GatepassStationTest);

} // namespace
} // namespace gp::test
