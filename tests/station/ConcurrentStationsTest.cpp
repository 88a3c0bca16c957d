// Several stations on one database at the same moment, each a thread with a connection of its own
// opened the way a station opens it: every key they show is a stored one, a person keeps one row,
// the history takes each row once, and a row another connection holds makes the attempt fail
// after the lock timeout with nothing shown.
#include "StationFixture.h"

#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/SessionTimeouts.h"
#include "core/settings/ProgramOptions.h"
#include "station/Housekeeping.h"
#include "station/KeyIssuer.h"
#include "station/StationController.h"
#include "station/multi/MultiKeyIssuer.h"

#include <QElapsedTimer>
#include <QSet>

#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gp::test {
namespace {

constexpr int kStations = 8;

class ConcurrentStationsTest : public StationTest
{
protected:
    using Barrier = std::barrier<>;
    // Runs `body(connection, together)` in kStations threads at once, each on a connection of
    // its own to the test database; `together` lines the threads up. A thread that raises leaves
    // the line, and what it raised is collected in errors().
    void asStations(const std::function<void(const QSqlDatabase&, Barrier&)>& body)
    {
        Barrier together(kStations);
        std::vector<std::thread> threads;
        for (int station = 0; station < kStations; ++station) {
            threads.emplace_back([this, station, &body, &together] {
                const QString name = QStringLiteral("station_%1").arg(station);
                try {
                    const QSqlDatabase own = db::openDatabase(name, scratch().server(), scratch().databaseName(),
                                                              scratch().user(), scratch().password());
                    body(own, together);
                } catch (const std::exception& e) {
                    together.arrive_and_drop();
                    const std::lock_guard lock(m_mutex);
                    m_errors << QString::fromUtf8(e.what());
                }
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    QStringList errors() const { return m_errors; }

    // Table WRITTEN receives every GENERATE row as it was inserted or updated, in the writing
    // transaction: what it holds after the run was committed.
    void recordGenerateWrites()
    {
        exec(QStringLiteral("CREATE TABLE WRITTEN (USERID VARCHAR(30), MYKEY VARCHAR(10))"));
        if (backend() == Backend::Sqlite) {
            for (const char* event : {"INSERT", "UPDATE"})
                exec(QStringLiteral("CREATE TRIGGER written_%1 AFTER %1 ON GENERATE BEGIN "
                                    "INSERT INTO WRITTEN VALUES (NEW.USERID, NEW.MYKEY); END")
                         .arg(QLatin1String(event)));
        } else {
            exec(QStringLiteral("CREATE FUNCTION written() RETURNS trigger AS $$ BEGIN "
                                "INSERT INTO WRITTEN VALUES (NEW.USERID, NEW.MYKEY); RETURN NEW; END $$ "
                                "LANGUAGE plpgsql"));
            exec(QStringLiteral("CREATE TRIGGER written AFTER INSERT OR UPDATE ON GENERATE "
                                "FOR EACH ROW EXECUTE FUNCTION written()"));
        }
    }
    static QSet<QString> writtenKeys(const QString& user)
    {
        QSet<QString> keys;
        QSqlQuery rows = db::execute(QStringLiteral("SELECT MYKEY FROM WRITTEN WHERE USERID = ?"), {user});
        while (rows.next())
            keys << rows.value(0).toString();
        return keys;
    }
    static int rowsOf(const QString& table, const QString& condition, const QVariantList& params)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + condition, params)
            .toInt();
    }

private:
    std::mutex m_mutex;
    QStringList m_errors;
};

// All stations touched by the same person in the same instant, round after round, in both
// editions: each shows a key, every shown key was stored, and the person has one row (one
// pending key) and the AO one visit.
TEST_P(ConcurrentStationsTest, SamePersonAtEveryStationAtOnce)
{
    recordGenerateWrites();
    const QString user = QStringLiteral("SAMA");
    struct Edition {
        const char* name;
        std::function<QString(const QSqlDatabase&)> issue;
    };
    const Edition editions[] = {
        {"gatepass",
         [&user](const QSqlDatabase& own) { return station::KeyIssuer().issue(user, QStringLiteral("#pw"), own); }},
        {"gatepass-multi", [&user](const QSqlDatabase& own) { return multi::MultiKeyIssuer().issue(user, own).key; }},
    };
    constexpr int kRounds = 12;
    for (const Edition& edition : editions) {
        SCOPED_TRACE(edition.name);
        exec(QStringLiteral("DELETE FROM GENERATE"));
        exec(QStringLiteral("DELETE FROM DAFTARAO"));
        std::mutex mutex;
        QStringList shown;
        int refused = 0;
        asStations([&](const QSqlDatabase& own, Barrier& together) {
            for (int round = 0; round < kRounds; ++round) {
                together.arrive_and_wait();
                const QString key = edition.issue(own);
                station::recordAoVisit(QStringLiteral("AO001"), QStringLiteral("SITI"), own);
                const std::lock_guard lock(mutex);
                if (key.isEmpty())
                    ++refused;
                else
                    shown << key;
            }
        });
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(shown.size(), kStations * kRounds);
        const QSet<QString> stored = writtenKeys(user);
        for (const QString& key : shown)
            EXPECT_TRUE(stored.contains(key)) << "shown but never stored: " << key.toStdString();
        EXPECT_EQ(rowsOf(QStringLiteral("GENERATE"), QStringLiteral("USERID = ?"), {user}), 1);
        EXPECT_EQ(rowsOf(QStringLiteral("GENERATE"), QStringLiteral("USERID = ? AND STATUS IS NULL"), {user}), 1);
        EXPECT_EQ(rowsOf(QStringLiteral("DAFTARAO"), QStringLiteral("KODEAO = ?"), {QStringLiteral("AO001")}), 1);
        EXPECT_TRUE(shown.contains(value(QStringLiteral("SELECT MYKEY FROM GENERATE")).toString()));
    }
}

// Stations started together after a day's work all run the housekeeping: each of yesterday's rows
// reaches the history exactly once and today's rows stay.
TEST_P(ConcurrentStationsTest, HousekeepingAtEveryStationAtOnceCopiesEachRowOnce)
{
    constexpr int kRounds = 4;
    constexpr int kOldRows = 40;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("DELETE FROM HISGENERATE"));
        exec(QStringLiteral("DELETE FROM GENERATE"));
        for (int row = 0; row < kOldRows; ++row)
            exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, TGL_IN) VALUES (?, 'aa000AAAAA', ?)"),
                 {QStringLiteral("OLD%1").arg(row), serverStampOf(1 + row % 3)});
        exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, TGL_IN) VALUES ('TODAY', 'bb111BBBBB', ?)"),
             {serverStampOf(0)});

        std::mutex mutex;
        int moved = 0;
        asStations([&](const QSqlDatabase& own, Barrier& together) {
            together.arrive_and_wait();
            const int mine = station::appHISGENERATE(own);
            const std::lock_guard lock(mutex);
            moved += mine;
        });
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
        EXPECT_EQ(count(QStringLiteral("HISGENERATE")), kOldRows);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT USERID) FROM HISGENERATE")).toInt(), kOldRows);
        EXPECT_EQ(moved, kOldRows);
        EXPECT_EQ(value(QStringLiteral("SELECT USERID FROM GENERATE")).toString(), QStringLiteral("TODAY"));
        EXPECT_EQ(count(QStringLiteral("GENERATE")), 1);
    }
}

// The first touches after midnight at every station while half of them run the housekeeping: each
// of yesterday's rows reaches the history once, as it stood, and each user ends with one row of
// today holding a key a station showed.
TEST_P(ConcurrentStationsTest, FirstTouchesOfTheDayWhileTheHousekeepingRunsKeepYesterdaysKeys)
{
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("DELETE FROM HISGENERATE"));
        exec(QStringLiteral("DELETE FROM GENERATE"));
        for (int user = 0; user < kStations; ++user)
            exec(QStringLiteral(
                     "INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN, TGL_OUT) VALUES (?, ?, 'OUT', ?, ?)"),
                 {QStringLiteral("U%1").arg(user), QStringLiteral("yy%1YYYYY").arg(user, 3, 10, QLatin1Char('0')),
                  serverStampOf(1), serverStampOf(1)});
        std::mutex mutex;
        std::atomic<int> stations{0};
        QStringList shown;
        asStations([&](const QSqlDatabase& own, Barrier& together) {
            const int station = stations++;
            together.arrive_and_wait();
            if (station % 2 == 0)
                station::appHISGENERATE(own);
            // Two stations touched by each user, one of them right after its housekeeping.
            for (const int user : {station, (station + 1) % kStations}) {
                const QString key =
                    station::KeyIssuer().issue(QStringLiteral("U%1").arg(user), QStringLiteral("#pw"), own);
                const std::lock_guard lock(mutex);
                shown << key;
            }
        });
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
        EXPECT_EQ(count(QStringLiteral("HISGENERATE")), kStations);
        EXPECT_EQ(rowsOf(QStringLiteral("HISGENERATE"),
                         QStringLiteral("STATUS = 'OUT' AND TGL_OUT IS NOT NULL AND MYKEY LIKE 'yy%'"), {}),
                  kStations);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT USERID) FROM HISGENERATE")).toInt(), kStations);
        EXPECT_EQ(count(QStringLiteral("GENERATE")), kStations);
        EXPECT_EQ(station::appHISGENERATE(), 0) << "every row left is of today";
        QSqlQuery keys = db::execute(QStringLiteral("SELECT MYKEY FROM GENERATE"));
        while (keys.next())
            EXPECT_TRUE(shown.contains(keys.value(0).toString())) << keys.value(0).toString().toStdString();
    }
}

// Another connection holds the person's row (a finance application in the middle of its update,
// or another station): the touch waits no longer than the database timeout of the settings, shows
// no key and writes nothing; once the row is free the next touch gets its key.
TEST_P(ConcurrentStationsTest, HeldRowFailsAfterTheTimeoutWithNothingShown)
{
    settings::setOption(QStringLiteral("DatabaseTimeout"), QStringLiteral("300"));
    addUser(QStringLiteral("BUDI"), 4, 1);
    exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, TGL_IN) VALUES ('BUDI', 'aa111AAAAA', ?)"),
         {serverStampOf(0)});
    readers::installSimulatedReader();
    {
        const QSqlDatabase stationDb =
            db::openDatabase(QStringLiteral("held_station"), scratch().server(), scratch().databaseName(),
                             scratch().user(), scratch().password());
        const QSqlDatabase holder = db::openDatabase(QStringLiteral("held_holder"), scratch().server(),
                                                     scratch().databaseName(), scratch().user(), scratch().password());
        db::setSharedConnection(QStringLiteral("held_station"));
        station::StationController station;
        station.load(nullptr);

        // Held until released: SQLite's write lock, PostgreSQL's row lock of an uncommitted update.
        db::execute(backend() == Backend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {},
                    holder);
        db::execute(QStringLiteral("UPDATE GENERATE SET STATUS = 'IN' WHERE USERID = 'BUDI'"), {}, holder);

        QElapsedTimer waited;
        waited.start();
        station.sampleAcquired(sample(1));
        const qint64 ms = waited.elapsed();
        EXPECT_GE(ms, 250);
        EXPECT_LT(ms, 3000);
        EXPECT_TRUE(station.keyText().isEmpty()) << station.keyText().toStdString();

        QElapsedTimer waitedMulti;
        waitedMulti.start();
        EXPECT_THROW(multi::MultiKeyIssuer().issue(QStringLiteral("BUDI"), stationDb), db::DbError);
        EXPECT_LT(waitedMulti.elapsed(), 3000);

        db::execute(QStringLiteral("ROLLBACK"), {}, holder);
        EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM GENERATE")).toString(), QStringLiteral("aa111AAAAA"));
        station.sampleAcquired(sample(1));
        EXPECT_FALSE(station.keyText().isEmpty());
        EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM GENERATE")).toString(), station.keyText());
        EXPECT_EQ(count(QStringLiteral("GENERATE")), 1);
        db::setSharedConnection(scratch().connectionName());
    }
    for (const char* name : {"held_station", "held_holder"})
        QSqlDatabase::removeDatabase(QLatin1String(name));
}

// A second station queued behind a first that waits for a row another connection holds: each gives
// up within one database timeout of its own touch, the second not a whole timeout after the first.
TEST_P(ConcurrentStationsTest, QueuedStationGivesUpWithinOneTimeout)
{
    constexpr int kTimeoutMs = 2000;
    constexpr int kSecondStartsMs = 1000;
    settings::setOption(QStringLiteral("DatabaseTimeout"), QString::number(kTimeoutMs));
    exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, TGL_IN) VALUES ('BUDI', 'aa111AAAAA', ?)"),
         {serverStampOf(0)});
    QSqlDatabase holder = db::openDatabase(QStringLiteral("queued_holder"), scratch().server(),
                                           scratch().databaseName(), scratch().user(), scratch().password());
    db::execute(backend() == Backend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {}, holder);
    db::execute(QStringLiteral("UPDATE GENERATE SET STATUS = 'IN' WHERE USERID = 'BUDI'"), {}, holder);

    std::mutex mutex;
    QList<qint64> waited;
    std::vector<std::thread> stations;
    for (int station = 0; station < 2; ++station) {
        stations.emplace_back([&, station] {
            const QString name = QStringLiteral("queued_%1").arg(station);
            {
                const QSqlDatabase own = db::openDatabase(name, scratch().server(), scratch().databaseName(),
                                                          scratch().user(), scratch().password());
                std::this_thread::sleep_for(std::chrono::milliseconds(station * kSecondStartsMs));
                QElapsedTimer touch;
                touch.start();
                bool failed = false;
                try {
                    station::KeyIssuer().issue(QStringLiteral("BUDI"), QStringLiteral("#pw"), own);
                } catch (const db::DbError&) {
                    failed = true;
                }
                const std::lock_guard lock(mutex);
                waited << (failed ? touch.elapsed() : -1);
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    for (std::thread& station : stations)
        station.join();
    db::execute(QStringLiteral("ROLLBACK"), {}, holder);
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("queued_holder"));

    ASSERT_EQ(waited.size(), 2);
    for (const qint64 ms : waited) {
        EXPECT_GE(ms, 0) << "a key was issued for a held row";
        EXPECT_LT(ms, kTimeoutMs + kSecondStartsMs / 2) << "waited past one timeout";
    }
    EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM GENERATE")).toString(), QStringLiteral("aa111AAAAA"));
}

GP_DATABASE_TEST_SUITE(ConcurrentStationsTest);

} // namespace
} // namespace gp::test
