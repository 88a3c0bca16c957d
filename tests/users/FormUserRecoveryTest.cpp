// User maintenance while its database server goes away: the failure is shown, what was typed
// stays in the panel, and the next save after the server is back stores the user. On a
// PostgreSQL server of the test's own, which the test stops and starts.
#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/db/FinanceSchema.h"
#include "core/db/LostConnections.h"
#include "core/db/Query.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"
#include "ui/BusyCursor.h"
#include "ui/FlexGrid.h"
#include "users/UserPanel.h"
#include "users/formUSER.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace gp;
using namespace gp::users;

// The panel is filled once and saved twice, first against a stopped server and then against a
// running one. Nothing is typed again in between, so the row read at the end can only come from
// what the panel kept.
TEST(FormUserRecovery, FailedSaveKeepsThePanelAndTheNextSaveAfterTheServerIsBackStores)
{
    test::PrivatePostgres pg;
    GP_START_PRIVATE_POSTGRES(pg);
    test::TempSettings settings;
    test::MessageCapture boxes;
    resetGlobals();
    gAppName = QStringLiteral("TESTCAB");
    settings::StationSettings stored;
    stored.server = pg.server();
    stored.database = pg.database();
    stored.user = pg.user();
    ASSERT_TRUE(mdlCONNECTION::openConnection(stored));
    db::createFinanceSchema();
    // JKT needs a row in both tables: TBLCABANG alone is not enough, because the save looks the
    // code up in the register too.
    db::execute(QStringLiteral("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES ('JKT', 'JAKARTA')"));
    db::execute(QStringLiteral("INSERT INTO TBLREGCABANG (kodescab) VALUES ('JKT')"));
    // Level 3 has to lie below the operator's own, or the click on optLEVEL[3] would hit a
    // disabled button and choose nothing.
    gLevel = 0;
    {
        formUSER screen;
        users::UserPanel* p = screen.panel();
        QTest::keyClick(screen.grid(), Qt::Key_Insert);
        QTest::keyClicks(p->txtNMUSER, QStringLiteral("budi"));
        p->txtPASSWORD->setText(QStringLiteral("Abc123"));
        p->optLEVEL[3]->click();
        p->txtKODECAB->setText(QStringLiteral("JKT"));

        ASSERT_TRUE(pg.stopImmediately());
        p->cmdSAVE->click();
        ASSERT_FALSE(boxes.shown().isEmpty()) << "the failure is shown";
        EXPECT_EQ(boxes.last().title, QStringLiteral("Error"));
        EXPECT_TRUE(p->isVisibleTo(&screen)) << "the panel stays open";
        EXPECT_EQ(p->txtNMUSER->text(), QStringLiteral("BUDI"));
        EXPECT_EQ(p->txtPASSWORD->text(), QStringLiteral("Abc123"));
        EXPECT_TRUE(p->optLEVEL[3]->isChecked());
        EXPECT_FALSE(ui::BusyCursor::shown());

        ASSERT_TRUE(pg.start());
        // Boxes add up over the test, so an unchanged count shows that the second save was silent.
        const qsizetype shownWhileAway = boxes.shown().size();
        p->cmdSAVE->click();
        EXPECT_EQ(boxes.shown().size(), shownWhileAway) << boxes.texts().join(u'|').toStdString();
        EXPECT_FALSE(p->isVisibleTo(&screen));
        EXPECT_EQ(db::scalar(QStringLiteral("SELECT level FROM TBLUSER WHERE namauser = ?"), {QStringLiteral("BUDI")})
                      .toInt(),
                  3);
    }
    // The screen is already gone here and the server still exists. Passing false fetches the
    // handle without opening it again, and clearing the lost mark keeps it from reaching later
    // tests in the same process.
    QSqlDatabase::database(db::kSharedConnectionName, false).close();
    db::clearConnectionLost(db::kSharedConnectionName);
    resetGlobals();
}
