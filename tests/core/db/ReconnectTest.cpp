// Bringing a lost connection back: the pauses between attempts, the background retries, and a
// real PostgreSQL server of the test's own stopped under an open connection and started again.
#include "core/db/Connection.h"
#include "core/db/LostConnections.h"
#include "core/db/Query.h"
#include "core/db/ReconnectBackoff.h"
#include "core/db/Reconnector.h"
#include "tests/support/PrivatePostgres.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>
#include <gtest/gtest.h>

using namespace gp;

TEST(ReconnectBackoff, DoublesFromOneSecondUpToThirtyAndStartsAgainAfterASuccess)
{
    db::ReconnectBackoff backoff;
    QList<int> pauses;
    for (int i = 0; i < 8; ++i)
        pauses << backoff.nextPauseMs();
    EXPECT_EQ(pauses, (QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    backoff.reset();
    EXPECT_EQ(backoff.nextPauseMs(), 1000);

    db::ReconnectBackoff shortened(10, 50);
    QList<int> shortPauses;
    for (int i = 0; i < 5; ++i)
        shortPauses << shortened.nextPauseMs();
    EXPECT_EQ(shortPauses, (QList<int>{10, 20, 40, 50, 50}));
}

namespace {

class OwnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GP_START_PRIVATE_POSTGRES(m_pg);
        db::openDatabase(kName, m_pg.server(), m_pg.database(), m_pg.user(), QString());
    }
    void TearDown() override
    {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
        db::clearConnectionLost(kName);
    }
    static QSqlDatabase connection() { return QSqlDatabase::database(kName, false); }

    static inline const QString kName = QStringLiteral("reconnect-test");
    test::PrivatePostgres m_pg;
};

} // namespace

// Every screen's next statement after the server is back works: the checked calls reopen the
// connection they found lost, and say "lost" at once while the server is still away.
TEST_F(OwnServer, StatementsAfterTheServerCameBackReopenTheConnection)
{
    EXPECT_EQ(db::scalar(QStringLiteral("SELECT 1"), {}, connection()).toInt(), 1);
    ASSERT_TRUE(m_pg.stopImmediately());
    try {
        db::scalar(QStringLiteral("SELECT 1"), {}, connection());
        FAIL() << "the statement ran on a stopped server";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.what();
    }
    EXPECT_TRUE(db::connectionMarkedLost(kName));
    QElapsedTimer timer;
    timer.start();
    try {
        db::scalar(QStringLiteral("SELECT ?"), {2}, connection());
        FAIL() << "the statement ran on a stopped server";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.what();
    }
    EXPECT_LT(timer.elapsed(), 1000) << "a refused login is said at once";
    EXPECT_THROW(db::Transaction t(connection()), db::DbError);

    ASSERT_TRUE(m_pg.start());
    EXPECT_EQ(db::scalar(QStringLiteral("SELECT ?"), {3}, connection()).toInt(), 3);
    EXPECT_FALSE(db::connectionMarkedLost(kName));
    // A statement the server refuses is no loss and reopens nothing.
    try {
        db::execute(QStringLiteral("SELECT * FROM no_such_table"), {}, connection());
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.connectionLost()) << e.what();
    }
    EXPECT_TRUE(connection().isOpen());
}

// A session the driver closed on its own (its link broke with no failing statement to show for
// it), or that a reopen left closed when its login failed, is lost like one whose statement
// failed: the next statement says so and marks it, the one after reopens it. A reopen that fails
// leaves the connection marked, so neither a touch nor the background retries find it merely closed.
TEST_F(OwnServer, ConnectionLeftClosedCountsAsLost)
{
    connection().close();
    try {
        db::scalar(QStringLiteral("SELECT 1"), {}, connection());
        FAIL() << "a statement ran on a closed connection";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.what();
    }
    EXPECT_TRUE(db::connectionMarkedLost(kName));
    EXPECT_EQ(db::scalar(QStringLiteral("SELECT ?"), {4}, connection()).toInt(), 4);

    ASSERT_TRUE(m_pg.stopImmediately());
    EXPECT_THROW(db::reopenDatabase(kName), db::DbError);
    EXPECT_TRUE(db::connectionMarkedLost(kName));
    ASSERT_TRUE(m_pg.start());
    EXPECT_EQ(db::scalar(QStringLiteral("SELECT ?"), {5}, connection()).toInt(), 5);
}
// In the background: attempts follow the growing pauses while the server is away, and the first
// one after it is back reopens the connection and says so.
TEST_F(OwnServer, ReconnectorRetriesWithGrowingPausesUntilTheServerAnswers)
{
    ASSERT_TRUE(m_pg.stopImmediately());
    EXPECT_THROW(db::scalar(QStringLiteral("SELECT 1"), {}, connection()), db::DbError);

    db::Reconnector reconnector(kName);
    reconnector.setBackoff(db::ReconnectBackoff(20, 160));
    QSignalSpy scheduled(&reconnector, &db::Reconnector::retryScheduled);
    QSignalSpy back(&reconnector, &db::Reconnector::reconnected);
    reconnector.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduled.count() >= 6; }, 10000));
    QList<int> pauses;
    for (int i = 0; i < 6; ++i)
        pauses << scheduled.at(i).at(0).toInt();
    EXPECT_EQ(pauses, (QList<int>{20, 40, 80, 160, 160, 160}));
    EXPECT_EQ(back.count(), 0);
    EXPECT_FALSE(connection().isOpen());

    ASSERT_TRUE(m_pg.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return back.count() == 1; }, 5000));
    EXPECT_FALSE(reconnector.retrying());
    EXPECT_FALSE(db::connectionMarkedLost(kName));
    EXPECT_TRUE(connection().isOpen());
    EXPECT_EQ(db::scalar(QStringLiteral("SELECT 4"), {}, connection()).toInt(), 4);
}
