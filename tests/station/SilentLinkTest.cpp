// A station whose link to the database server goes silent: a relay in front of a PostgreSQL server
// of the test's own stops passing anything on, in either direction, and answers no new connection,
// so neither the server nor TCP ever report a failure. The window may wait at most the database
// timeout and a second for any touch, says that the connection is gone, answers the touches after
// it at once, and issues keys again once the link carries again. A touch that waited while the
// station could not take it gets no key.
#include "StationFixture.h"

#include "core/db/Connection.h"
#include "core/db/FinanceSchema.h"
#include "core/db/LostConnections.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/StationSettings.h"
#include "station/formFINGER.h"
#include "tests/support/FakeTdsServer.h"
#include "tests/support/PrivatePostgres.h"
#include "tools/load/SilentLinkProxy.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <memory>

namespace gp::test {
namespace {

using station::StationController;

constexpr int kTimeoutMs = 2000;
// What a touch may wait in all: the database timeout and a second.
constexpr qint64 kLongestWaitMs = kTimeoutMs + 1000;

class SilentLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GP_START_PRIVATE_POSTGRES(m_pg);
        const int serverPort = m_pg.server().section(u':', -1).toInt();
        m_proxy = std::make_unique<load::SilentLinkProxy>(QStringLiteral("127.0.0.1"), serverPort);
        resetGlobals();
        gAppName = QStringLiteral("TESTCAB");
        settings::setOption(QStringLiteral("DatabaseTimeout"), QString::number(kTimeoutMs));
        m_stored.server = QStringLiteral("PGSQL:127.0.0.1:%1").arg(m_proxy->port());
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
        m_proxy.reset();
        resetGlobals();
    }
    // Milliseconds the touch held the window.
    qint64 touch()
    {
        QElapsedTimer timer;
        timer.start();
        m_sim->reader()->touch(syntheticFinger(1, 5));
        return timer.elapsed();
    }
    static int keysStored()
    {
        return db::scalar(QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE MYKEY IS NOT NULL")).toInt();
    }

    TempSettings m_settings;
    MessageCapture m_boxes;
    PrivatePostgres m_pg;
    std::unique_ptr<load::SilentLinkProxy> m_proxy;
    settings::StationSettings m_stored;
    readers::SimulatedBackend* m_sim = nullptr;
};

TEST_F(SilentLink, TouchesWaitNoLongerThanTheTimeoutAndKeysComeBackWithTheLink)
{
    station::formFINGER screen;
    screen.load();
    screen.show();
    StationController& station = screen.controller();
    station.reconnector().setBackoff(db::ReconnectBackoff(200, 400));
    auto* label3 = screen.findChild<QLabel*>(QStringLiteral("Label3"));
    auto* lblKEY = screen.findChild<QLabel*>(QStringLiteral("lblKEY"));

    touch();
    ASSERT_EQ(lblKEY->text().size(), 10) << label3->text().toStdString();

    // The link stops carrying: the touch waits its bound, then says so and shows no key.
    m_proxy->setSilent(true);
    const qint64 first = touch();
    EXPECT_LT(first, kLongestWaitMs);
    EXPECT_GE(first, kTimeoutMs / 2);
    EXPECT_EQ(label3->text(), StationController::kConnectionLost);
    EXPECT_TRUE(lblKEY->text().isEmpty());
    // The touches after it are answered at once, while the background retries wait for the server;
    // the retries' own logins, on a thread of their own, never hold the window.
    QElapsedTimer window;
    window.start();
    qint64 longest = 0;
    while (window.elapsed() < 3 * kTimeoutMs) {
        longest = std::max(longest, touch());
        QTest::qWait(100);
    }
    EXPECT_LT(longest, 1000);
    EXPECT_EQ(label3->text(), StationController::kConnectionLost);
    // A fresh login over the silent link (as at start-up) gives up within the timeout too.
    QElapsedTimer login;
    login.start();
    EXPECT_THROW(
        db::openDatabase(QStringLiteral("silent-login"), m_stored.server, m_stored.database, m_stored.user, QString()),
        db::DbError);
    EXPECT_LT(login.elapsed(), kLongestWaitMs);
    QSqlDatabase::removeDatabase(QStringLiteral("silent-login"));

    // The link carries again: a key within a few touches, each of them within the bound.
    m_proxy->setSilent(false);
    QElapsedTimer recovery;
    recovery.start();
    longest = 0;
    while (lblKEY->text().isEmpty() && recovery.elapsed() < 4 * kTimeoutMs) {
        longest = std::max(longest, touch());
        QTest::qWait(100);
    }
    EXPECT_LT(longest, kLongestWaitMs);
    ASSERT_EQ(lblKEY->text().size(), 10) << label3->text().toStdString();
    EXPECT_EQ(db::scalar(QStringLiteral("SELECT MYKEY FROM GENERATE WHERE USERID = ?"), {QStringLiteral("ANI")}),
              lblKEY->text());
    EXPECT_TRUE(m_boxes.shown().isEmpty()) << m_boxes.texts().join(u'|').toStdString();
}

TEST_F(SilentLink, ATouchThatWaitedWhileTheStationCouldNotTakeItGetsNoKey)
{
    station::formFINGER screen;
    screen.load();
    StationController& station = screen.controller();
    touch();
    ASSERT_EQ(station.keyText().size(), 10);
    const int before = keysStored();

    // Taken by the reader while the station's window was blocked, and delivered once it is free again.
    station.clear();
    m_sim->reader()->touch(syntheticFinger(1, 6), 0,
                           QDateTime::currentMSecsSinceEpoch() - StationController::kStaleTouchMs - 500);
    EXPECT_EQ(station.eventText(), StationController::kStaleTouch);
    EXPECT_EQ(station.eventColour(), StationController::kRed);
    EXPECT_TRUE(station.keyText().isEmpty());
    EXPECT_EQ(keysStored(), before);

    // A touch as it happens is keyed as ever.
    touch();
    EXPECT_EQ(station.keyText().size(), 10) << station.eventText().toStdString();
}

// The same on SQL Server, through the real FreeTDS driver, against a fake server that accepts the
// login and answers every statement with no rows, and then stops answering anything.
class SilentTdsLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_server.port(), 0);
        qputenv("TDSVER", "7.4");
        resetGlobals();
        gAppName = QStringLiteral("TESTCAB");
        settings::setOption(QStringLiteral("DatabaseTimeout"), QString::number(kTimeoutMs));
        m_stored.server = QStringLiteral("127.0.0.1,%1").arg(m_server.port());
        m_stored.database = QStringLiteral("VANTORA_AR");
        m_stored.user = QStringLiteral("station");
        m_stored.password = QStringLiteral("secret");
        m_sim = readers::installSimulatedReader();
    }
    void TearDown() override
    {
        readers::resetReaderBackend();
        QSqlDatabase::database(db::kSharedConnectionName, false).close();
        db::clearConnectionLost(db::kSharedConnectionName);
        qunsetenv("TDSVER");
        resetGlobals();
    }
    qint64 touch()
    {
        QElapsedTimer timer;
        timer.start();
        m_sim->reader()->touch(syntheticFinger(1, 5));
        return timer.elapsed();
    }

    TempSettings m_settings;
    MessageCapture m_boxes;
    FakeTdsServer m_server{true};
    settings::StationSettings m_stored;
    readers::SimulatedBackend* m_sim = nullptr;
};

TEST_F(SilentTdsLink, TouchesWaitNoLongerThanTheTimeoutAndSayTheConnectionIsGone)
{
    // The station reads the server's day at load; the fake server answers that one with a date.
    m_server.answer(QStringLiteral("GETDATE(), 120), 120),103)"), QStringLiteral("04/01/2027"));
    const auto opened = mdlCONNECTION::openConnection(m_stored);
    ASSERT_TRUE(opened) << opened.message.toStdString();
    station::formFINGER screen;
    screen.load();
    screen.show();
    StationController& station = screen.controller();
    touch();
    EXPECT_EQ(station.eventText(), StationController::kFailed);

    m_server.setSilent(true);
    const qint64 first = touch();
    EXPECT_LT(first, kLongestWaitMs);
    EXPECT_EQ(station.eventText(), StationController::kConnectionLost);
    QElapsedTimer window;
    window.start();
    qint64 longest = 0;
    while (window.elapsed() < 2 * kTimeoutMs) {
        longest = std::max(longest, touch());
        QTest::qWait(100);
    }
    EXPECT_LT(longest, 1000);
    EXPECT_EQ(station.eventText(), StationController::kConnectionLost);

    // A fresh login to the silent server (as at start-up) gives up within the timeout too.
    QElapsedTimer login;
    login.start();
    const auto again = mdlCONNECTION::openConnection(m_stored);
    EXPECT_FALSE(again);
    EXPECT_TRUE(again.message.startsWith(mdlCONNECTION::kConnectionFailed));
    EXPECT_LT(login.elapsed(), kLongestWaitMs);
}

} // namespace
} // namespace gp::test
