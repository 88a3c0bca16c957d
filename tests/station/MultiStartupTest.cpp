// gatepass-multi's start-up as the program wires it: the three-field setup screen while the
// settings are incomplete, then the station on AR/1.
#include "apps/gatepass-multi/MultiEdition.h"
#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/pfiPARM.h"
#include "fingerprint/readers/ReaderBackendFactory.h"
#include "fingerprint/readers/SimulatedReader.h"
#include "station/multi/formFINGER.h"
#include "tests/fingerprint/readers/ReaderTestSupport.h"
#include "tests/station/MultiTestDatabases.h"

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

namespace {

class MultiStartupTest : public gp::test::MultiDatabaseTest
{
protected:
    void SetUp() override
    {
        MultiDatabaseTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        gp::readers::installSimulatedReader();
        QFile file(parameterDir.filePath(QStringLiteral("PARAMCAB.TXT")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TESTCAB\r\n");
        edition = gp::apps::multiEdition();
        edition.parameterFile = file.fileName();
        // Start-up fills these itself.
        gp::resetGlobals();
        gp::gAppName = QStringLiteral("TESTCAB");
    }
    void completeSettings() const
    {
        gp::pfiPARM& parm = gp::pfiPARM::instance();
        parm.setRParm(QStringLiteral("DBAR1"), databases().name(0));
        parm.setRParm(QStringLiteral("DBAR2"), databases().name(1));
        parm.setRParm(QStringLiteral("DBAR3"), databases().name(2));
        parm.setRParm(QStringLiteral("UID"), databases().user());
        parm.setRParm(QStringLiteral("COMPLETE"), QStringLiteral("1"));
    }

    gp::readers::testing::BackendReset resetReader;
    QTemporaryDir parameterDir;
    gp::core::Edition edition;
};

TEST_P(MultiStartupTest, IncompleteSettingsOfferTheThreeDatabaseSetup)
{
    QStringList fields;
    gp::test::ModalCapture modals([&](QDialog* dialog) {
        for (const char* name : {"txtDBAR1", "txtDBAR2", "txtDBAR3", "txtPWD"})
            fields << dialog->findChild<QLineEdit*>(QLatin1String(name))->text();
        return int(QDialog::Rejected);
    });

    EXPECT_NE(gp::core::mdlMAIN(edition), 0);

    EXPECT_EQ(modals.opened(), QStringList{QStringLiteral("formSETUP")});
    EXPECT_EQ(fields, (QStringList{"VANTORA_AR", "VANTORA_AR2", "VANTORA_AR3", ""}));
    EXPECT_EQ(boxes.texts(), QStringList{gp::core::kNotSetUp});
}

TEST_P(MultiStartupTest, StationOpensOnTheFirstDatabaseAndLeavesItsTablesAsTheyAre)
{
    completeSettings();
    // A GENERATE made by the finance applications, without the column gatepass adds: this
    // edition writes no password, so start-up and the station leave the table as it is.
    exec(0, gp::db::dialectFor(db(0)).createGenerateSql());
    exec(0, gp::db::dialectFor(db(0)).createDaftaraoSql());
    bool onFirst = false;
    QString third;
    gp::test::ModalCapture modals([&](QDialog* dialog) {
        auto* station = qobject_cast<gp::multi::formFINGER*>(dialog);
        third = station ? station->controller().databases().database(2) : QString();
        onFirst = station && station->findChild<QRadioButton*>(QStringLiteral("optAR(0)"))->isChecked() &&
                  station->controller().dbTag() == QLatin1String("AR");
        return int(QDialog::Rejected);
    });

    EXPECT_EQ(gp::core::mdlMAIN(edition), 0);

    EXPECT_EQ(modals.opened(), QStringList{QStringLiteral("formFINGER")});
    EXPECT_TRUE(onFirst);
    EXPECT_EQ(third, databases().name(2));
    EXPECT_FALSE(gp::mdlFIELD::columnExists(db(0), QStringLiteral("GENERATE"), QStringLiteral("password")));
    EXPECT_FALSE(hasTable(1, QStringLiteral("GENERATE")));
    EXPECT_FALSE(hasTable(2, QStringLiteral("GENERATE")));
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

GP_DATABASE_TEST_SUITE(MultiStartupTest);

} // namespace
