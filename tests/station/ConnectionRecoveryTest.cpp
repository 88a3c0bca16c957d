// A station whose database server goes away and comes back, on a PostgreSQL server of the
// test's own (the shared test server is never stopped): the failure is said on Label3 within a
// second of the touch, a touch after the server is back issues a stored key without a restart,
// and the background retries bring the connection back with no touch at all. Both editions.
// Also the feedback of a touch: the previous result goes before the slow work starts.
#include "StationFixture.h"

#include "core/db/Connection.h"
#include "core/db/FinanceSchema.h"
#include "core/db/LostConnections.h"
#include "core/settings/pfiPARM.h"
#include "station/formFINGER.h"
#include "station/multi/MultiStationController.h"
#include "tests/support/PrivatePostgres.h"
#include "ui/BusyCursor.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace gp::test {
namespace {

using station::StationController;

class ConnectionRecovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GP_START_PRIVATE_POSTGRES(m_pg);
        resetGlobals();
        gAppName = QStringLiteral("TESTCAB");
        m_stored.server = m_pg.server();
        m_stored.database = m_pg.database();
        m_stored.user = m_pg.user();
        ASSERT_TRUE(mdlCONNECTION::openConnection(m_stored));
        db::createFinanceSchema();
        mdlFIELD::createWorkTables();
        db::execute(QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, kodefinger) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("ANI"), QStringLiteral("#pw"), 4, enrolledHex(1)});
        m_sim = readers::installSimulatedReader();
    }
    void TearDown() override
    {
        readers::resetReaderBackend();
        QSqlDatabase::database(db::kSharedConnectionName, false).close();
        db::clearConnectionLost(db::kSharedConnectionName);
        resetGlobals();
    }
    void touch() { m_sim->reader()->touch(syntheticFinger(1, 5)); }
    static QString storedKey()
    {
        return db::scalar(QStringLiteral("SELECT MYKEY FROM GENERATE WHERE USERID = ?"), {QStringLiteral("ANI")})
            .toString();
    }

    TempSettings m_settings;
    MessageCapture m_boxes;
    PrivatePostgres m_pg;
    settings::StationSettings m_stored; // the settings the test connects with
    readers::SimulatedBackend* m_sim = nullptr;
};

QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

TEST_F(ConnectionRecovery, StationSaysTheConnectionIsGoneAndIssuesKeysAgainOnceTheServerIsBack)
{
    station::formFINGER screen;
    screen.load();
    screen.show();
    StationController& station = screen.controller();
    auto* label3 = screen.findChild<QLabel*>(QStringLiteral("Label3"));
    auto* lblKEY = screen.findChild<QLabel*>(QStringLiteral("lblKEY"));
    auto* lblUSER = screen.findChild<QLabel*>(QStringLiteral("lblUSER"));

    touch();
    ASSERT_EQ(lblKEY->text().size(), 10) << label3->text().toStdString();
    EXPECT_EQ(storedKey(), lblKEY->text());

    // Restarted while the station was idle: its connection is dead, but the person gets a key at once.
    ASSERT_TRUE(m_pg.stopImmediately());
    ASSERT_TRUE(m_pg.start());
    const QString beforeRestart = lblKEY->text();
    touch();
    EXPECT_EQ(textColour(label3), StationController::kBlue) << label3->text().toStdString();
    ASSERT_EQ(lblKEY->text().size(), 10);
    EXPECT_NE(lblKEY->text(), beforeRestart);
    EXPECT_EQ(storedKey(), lblKEY->text());

    // Stopped: the touch says so, in red, within a second, and shows no name or key.
    ASSERT_TRUE(m_pg.stopImmediately());
    QElapsedTimer timer;
    timer.start();
    touch();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(label3->text(), StationController::kConnectionLost);
    EXPECT_EQ(textColour(label3), StationController::kRed);
    EXPECT_TRUE(lblKEY->text().isEmpty());
    EXPECT_TRUE(lblUSER->text().isEmpty());
    EXPECT_TRUE(station.reconnector().retrying());
    // Still away at the next touch: said again, just as fast.
    timer.restart();
    touch();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(label3->text(), StationController::kConnectionLost);

    // Back: a touch while the background retry still waits issues a stored key.
    ASSERT_TRUE(m_pg.start());
    ASSERT_TRUE(station.reconnector().retrying());
    touch();
    ASSERT_EQ(lblKEY->text().size(), 10) << label3->text().toStdString();
    EXPECT_EQ(lblUSER->text(), QStringLiteral("ANI"));
    EXPECT_EQ(textColour(label3), StationController::kBlue);
    EXPECT_EQ(storedKey(), lblKEY->text());
    EXPECT_TRUE(m_boxes.shown().isEmpty()) << m_boxes.texts().join(u'|').toStdString();
}

TEST_F(ConnectionRecovery, BackgroundRetriesReconnectWithoutATouch)
{
    station::formFINGER screen;
    screen.load();
    StationController& station = screen.controller();
    station.reconnector().setBackoff(db::ReconnectBackoff(100, 400));

    ASSERT_TRUE(m_pg.stopImmediately());
    touch();
    ASSERT_EQ(station.eventText(), StationController::kConnectionLost);
    QTest::qWait(500); // a few attempts while the server is away
    EXPECT_EQ(station.eventText(), StationController::kConnectionLost);

    ASSERT_TRUE(m_pg.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return station.eventText() == StationController::kConnectionBack; }, 10000));
    EXPECT_FALSE(station.reconnector().retrying());
    EXPECT_FALSE(db::connectionMarkedLost(db::sharedConnectionName()));
    touch();
    ASSERT_EQ(station.keyText().size(), 10);
    EXPECT_EQ(storedKey(), station.keyText());
}

TEST_F(ConnectionRecovery, ThreeDatabaseStationRecoversOnItsChosenDatabase)
{
    multi::MultiStationController station(multi::DatabaseSwitch([this] {
        settings::StationSettings s = m_stored;
        s.database2 = QStringLiteral("no_such_database");
        s.database3 = m_pg.database();
        return s;
    }()));
    station.loadStation(nullptr);
    ASSERT_EQ(station.dbTag(), QStringLiteral("AR"));
    touch();
    ASSERT_EQ(station.keyText().size(), 10) << station.eventText().toStdString();

    ASSERT_TRUE(m_pg.stopImmediately());
    QElapsedTimer timer;
    timer.start();
    touch();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(station.eventText(), StationController::kConnectionLost);
    EXPECT_EQ(station.eventColour(), StationController::kRed);
    EXPECT_TRUE(station.keyText().isEmpty());

    ASSERT_TRUE(m_pg.start());
    touch();
    ASSERT_EQ(station.keyText().size(), 10) << station.eventText().toStdString();
    EXPECT_EQ(storedKey(), station.keyText());

    // A database that cannot be opened is the operator's to choose again: said on a touch, and no
    // login is retried behind their back.
    station.selectDatabase(1);
    ASSERT_EQ(m_boxes.shown().size(), 1);
    EXPECT_TRUE(m_boxes.last().text.startsWith(mdlCONNECTION::kConnectionFailed));
    // The retries of the earlier outage end by themselves at their next attempt; end them now, to see
    // that this touch starts none.
    station.reconnector().stop();
    touch();
    EXPECT_EQ(station.eventText(), StationController::kConnectionLost);
    EXPECT_FALSE(station.reconnector().retrying());
    station.selectDatabase(0);
    touch();
    ASSERT_EQ(station.keyText().size(), 10) << station.eventText().toStdString();
    station.unloadStation();
}

// A new touch: the previous person's name and key are gone, the wait text shows and the busy
// cursor is up before the slow work starts, and the cursor goes when it ends.
class TouchFeedbackTest : public StationTest
{
};

TEST_P(TouchFeedbackTest, PreviousResultGoesAndTheWaitShowsBeforeTheWork)
{
    addUser(QStringLiteral("BUDI"), 4, 1);
    addUser(QStringLiteral("CITRA"), 4, 2);
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    station::formFINGER screen;
    screen.load();
    screen.show();
    auto* lblKEY = screen.findChild<QLabel*>(QStringLiteral("lblKEY"));
    auto* lblUSER = screen.findChild<QLabel*>(QStringLiteral("lblUSER"));
    auto* label1 = screen.findChild<QLabel*>(QStringLiteral("Label1"));
    sim->reader()->touch(sample(1).image);
    ASSERT_EQ(lblUSER->text(), QStringLiteral("BUDI"));

    struct Seen {
        QString user, key, status;
        bool cursor = false;
    };
    QList<Seen> seen;
    QObject::connect(&screen.controller(), &StationController::workingChanged, &screen, [&](bool working) {
        if (working)
            seen << Seen{lblUSER->text(), lblKEY->text(), label1->text(), ui::BusyCursor::shown()};
    });
    sim->reader()->touch(sample(2).image);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].user.isEmpty());
    EXPECT_TRUE(seen[0].key.isEmpty());
    EXPECT_EQ(seen[0].status, StationController::kWaitingForDatabase);
    EXPECT_TRUE(seen[0].cursor);
    EXPECT_EQ(lblUSER->text(), QStringLiteral("CITRA"));
    EXPECT_FALSE(ui::BusyCursor::shown());
}

// A statement the database refuses during an attempt is said on Label3, in red.
TEST_P(TouchFeedbackTest, RefusedDatabaseWorkIsSaidInRed)
{
    addUser(QStringLiteral("BUDI"), 4, 1);
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    StationController station;
    station.load(nullptr);
    exec(QStringLiteral("DROP TABLE GENERATE"));
    sim->reader()->touch(sample(1).image);
    EXPECT_EQ(station.eventText(), StationController::kDatabaseFailed);
    EXPECT_EQ(station.eventColour(), StationController::kRed);
    EXPECT_TRUE(station.keyText().isEmpty());
    EXPECT_FALSE(station.reconnector().retrying()) << "a refused statement is no lost connection";
}

GP_DATABASE_TEST_SUITE(TouchFeedbackTest);

} // namespace
} // namespace gp::test
