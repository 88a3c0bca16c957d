// Daily housekeeping on real databases: rows of earlier days (by the server's date) move to the
// history once, today's and undated rows stay, and a failing delete leaves nothing half done.
#include "StationFixture.h"

#include "core/db/DbError.h"
#include "station/Housekeeping.h"
#include "station/StationController.h"

#include <QTest>

namespace gp::test {
namespace {

// Runs the two daily moves, appHISGENERATE for keys and delFINGERAO for visits, first called
// directly and then through the three StationController paths that start them: load, the fifth
// idle tick and the choice of Marketing. Tests seed GENERATE and DAFTARAO with stamps counted in
// days back from the server's date, trigger the work, and read the tables back. A delete trigger
// or a dropped table supplies the failures, which surface as a DbError from the direct calls and
// from load, but as text or a message box once the station is running.
class HousekeepingTest : public StationTest
{
protected:
    static void addKey(const QString& user, const QVariant& tglIn)
    {
        exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, TGL_IN) VALUES (?, 'aa000AAAAA', ?)"), {user, tglIn});
    }
    static void addVisit(const QString& code, const QVariant& tglIn)
    {
        exec(QStringLiteral("INSERT INTO DAFTARAO (KODEAO, KETERANGAN, TGL_IN) VALUES (?, 'X', ?)"), {code, tglIn});
    }
    // Sorted by USERID so that the result can be compared with a literal list. A row copied twice
    // would appear twice, so these comparisons catch duplicates as well as missing rows.
    static QStringList users(const QString& table)
    {
        QStringList out;
        QSqlQuery rows =
            db::execute(QStringLiteral("SELECT USERID FROM ") + table + QStringLiteral(" ORDER BY USERID"));
        while (rows.next())
            out << rows.value(0).toString();
        return out;
    }
    // Makes every DELETE on GENERATE fail, as a lost connection or a missing right would.
    void refuseDeletes()
    {
        // The refusal hits the delete alone, so inserts into HISGENERATE still succeed. In SQLite,
        // RAISE(ABORT) undoes only the failing statement and leaves an open transaction open, so a
        // row already copied disappears only if the housekeeping rolls back itself.
        if (backend() == Backend::Sqlite) {
            exec(QStringLiteral("CREATE TRIGGER nodelete BEFORE DELETE ON GENERATE BEGIN "
                                "SELECT RAISE(ABORT, 'delete refused'); END"));
        } else {
            exec(QStringLiteral("CREATE FUNCTION nodelete() RETURNS trigger AS $$ BEGIN "
                                "RAISE EXCEPTION 'delete refused'; END $$ LANGUAGE plpgsql"));
            exec(QStringLiteral(
                "CREATE TRIGGER nodelete BEFORE DELETE ON GENERATE FOR EACH ROW EXECUTE FUNCTION nodelete()"));
        }
    }
    // PostgreSQL needs the table name to drop a trigger. The plpgsql function stays behind, and
    // its CREATE has no OR REPLACE, so refuseDeletes() can run only once per database.
    void allowDeletes()
    {
        exec(backend() == Backend::Sqlite ? QStringLiteral("DROP TRIGGER nodelete")
                                          : QStringLiteral("DROP TRIGGER nodelete ON GENERATE"));
    }
};

TEST_P(HousekeepingTest, EarlierDaysMoveTodayAndUndatedStay)
{
    addKey(QStringLiteral("OLD1"), serverStampOf(1));
    addKey(QStringLiteral("OLD2"), serverStampOf(30));
    addKey(QStringLiteral("TODAY"), serverStampOf(0));
    // A null QVariant that still carries the QDateTime type, so TGL_IN is bound as NULL. Such a
    // row has no day to compare and must stay in GENERATE.
    addKey(QStringLiteral("UNDATED"), QVariant(QMetaType(QMetaType::QDateTime)));
    addVisit(QStringLiteral("AO001"), serverStampOf(1));
    addVisit(QStringLiteral("AO002"), serverStampOf(0));

    EXPECT_EQ(station::appHISGENERATE(), 2);
    EXPECT_EQ(users(QStringLiteral("GENERATE")), (QStringList{QStringLiteral("TODAY"), QStringLiteral("UNDATED")}));
    EXPECT_EQ(users(QStringLiteral("HISGENERATE")), (QStringList{QStringLiteral("OLD1"), QStringLiteral("OLD2")}));
    EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM HISGENERATE WHERE USERID = 'OLD1'")).toString(), "aa000AAAAA");
    EXPECT_EQ(station::appHISGENERATE(), 0); // nothing left to move

    // Visits are counted apart from keys: of AO001 (yesterday) and AO002 (today) one is removed.
    // trimmed() keeps the comparison valid should the code come back padded with spaces.
    EXPECT_EQ(station::delFINGERAO(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT KODEAO FROM DAFTARAO")).toString().trimmed(), QStringLiteral("AO002"));
}

// A branch's own tables: GENERATE made by the station's CREATE text (six columns, the password
// column added by start-up) and a HISGENERATE of the finance applications, with or without a
// password and in any column order. The next day's load moves yesterday's key into it, and the
// history keeps the columns it had.
TEST_P(HousekeepingTest, BranchHistoryTablesTakeYesterdaysKeysAtLoad)
{
    const db::Dialect& d = db::dialect();
    const QString stamp = d.dateTimeType();
    struct Case {
        const char* name;
        QString create;
        bool keepsPassword;
    };
    // The third layout begins with TGL_IN where GENERATE begins with USERID, so a copy by column
    // position would put values in the wrong columns; it has to go by name. arg(stamp) fills both
    // %1 places with the date type of the database under test.
    const Case cases[] = {
        {"the six columns of GENERATE",
         QStringLiteral("CREATE TABLE HISGENERATE (USERID VARCHAR(30), MYKEY VARCHAR(10), NMKOMPUTER VARCHAR(30), "
                        "STATUS VARCHAR(3), TGL_IN %1, TGL_OUT %1)")
             .arg(stamp),
         false},
        {"with a password column",
         QStringLiteral("CREATE TABLE HISGENERATE (USERID VARCHAR(30), MYKEY VARCHAR(10), NMKOMPUTER VARCHAR(30), "
                        "STATUS VARCHAR(3), TGL_IN %1, TGL_OUT %1, password VARCHAR(255))")
             .arg(stamp),
         true},
        {"in another order",
         QStringLiteral("CREATE TABLE HISGENERATE (TGL_IN %1, MYKEY VARCHAR(10), USERID VARCHAR(30), "
                        "STATUS VARCHAR(3), NMKOMPUTER VARCHAR(30), TGL_OUT %1)")
             .arg(stamp),
         false},
    };
    readers::installSimulatedReader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are made anew for each case, which also removes the rows the previous case
        // left.
        exec(QStringLiteral("DROP TABLE GENERATE"));
        exec(QStringLiteral("DROP TABLE HISGENERATE"));
        exec(d.createGenerateSql());
        exec(c.create);
        // Read before start-up work and the move, so the comparison at the end of the loop would
        // reveal a column added by either of them.
        const QStringList historyColumns = mdlFIELD::columnNames(db(), QStringLiteral("HISGENERATE"));
        mdlFIELD::createWorkTables(); // start-up: GENERATE gains its password column
        ASSERT_TRUE(mdlFIELD::columnExists(db(), QStringLiteral("GENERATE"), QStringLiteral("password")));

        const QDateTime issued = serverStampOf(1);
        // TGL_OUT lies 60 seconds after TGL_IN, so swapped date columns would show. The password
        // is filled in every case: where the history has no such column, the move must drop the
        // value and still succeed.
        exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN, TGL_OUT, password) "
                            "VALUES ('OLD1', 'aa000AAAAA', 'OUT', ?, ?, '#old')"),
             {issued, issued.addSecs(60)});
        addKey(QStringLiteral("TODAY"), serverStampOf(0));

        station::StationController station;
        ASSERT_NO_THROW(station.load(nullptr));
        EXPECT_EQ(users(QStringLiteral("GENERATE")), QStringList{QStringLiteral("TODAY")});
        EXPECT_EQ(users(QStringLiteral("HISGENERATE")), QStringList{QStringLiteral("OLD1")});
        EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM HISGENERATE")).toString(), QStringLiteral("aa000AAAAA"));
        EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM HISGENERATE")).toString(), QStringLiteral("OUT"));
        // Converts through the dialect before comparing, and Qt::ISODate text stops at whole
        // seconds, so fractions of a second play no part.
        const auto stored = [&d](const char* column) {
            return d.toDateTime(value(QStringLiteral("SELECT %1 FROM HISGENERATE").arg(QLatin1String(column))))
                .toString(Qt::ISODate);
        };
        EXPECT_EQ(stored("TGL_IN"), issued.toString(Qt::ISODate));
        EXPECT_EQ(stored("TGL_OUT"), issued.addSecs(60).toString(Qt::ISODate));
        if (c.keepsPassword) {
            EXPECT_EQ(value(QStringLiteral("SELECT password FROM HISGENERATE")).toString(), QStringLiteral("#old"));
        }
        EXPECT_EQ(mdlFIELD::columnNames(db(), QStringLiteral("HISGENERATE")), historyColumns);
        EXPECT_TRUE(m_boxes.shown().isEmpty()) << m_boxes.texts().join(u'|').toStdString();
    }
}

TEST_P(HousekeepingTest, FailedDeleteCopiesNothingAndTheNextRunMovesOnce)
{
    addKey(QStringLiteral("OLD1"), serverStampOf(1));
    addKey(QStringLiteral("TODAY"), serverStampOf(0));
    refuseDeletes();
    EXPECT_THROW(station::appHISGENERATE(), db::DbError);
    EXPECT_EQ(count(QStringLiteral("HISGENERATE")), 0);
    EXPECT_EQ(count(QStringLiteral("GENERATE")), 2);

    // A second failure in a row shows that the first left the connection usable and still no copy
    // behind. After three runs the history must hold OLD1 once, not three times.
    EXPECT_THROW(station::appHISGENERATE(), db::DbError);
    allowDeletes();
    EXPECT_EQ(station::appHISGENERATE(), 1);
    EXPECT_EQ(users(QStringLiteral("HISGENERATE")), QStringList{QStringLiteral("OLD1")});
    EXPECT_EQ(users(QStringLiteral("GENERATE")), QStringList{QStringLiteral("TODAY")});
}

// The fifth idle tick runs the housekeeping through the real timer; a failure there is shown on
// the result line and the station keeps running.
TEST_P(HousekeepingTest, FifthIdleTickRunsItAndSurvivesAFailure)
{
    readers::installSimulatedReader();
    station::StationController station;
    station.load(nullptr);
    addKey(QStringLiteral("OLD1"), serverStampOf(1));
    addVisit(QStringLiteral("AO001"), serverStampOf(1));

    station.idleTimer().setInterval(5);
    // Four ticks are called by hand. The timer cannot fire between them because no event loop runs
    // until qWaitFor, so the row is certain to be still there at tick four and the real timer
    // delivers the fifth.
    for (int tick = 1; tick <= 4; ++tick)
        station.idleTick();
    EXPECT_EQ(station.idleTicks(), 4);
    EXPECT_EQ(count(QStringLiteral("GENERATE")), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(QStringLiteral("GENERATE")) == 0; }, 2000));
    EXPECT_EQ(count(QStringLiteral("DAFTARAO")), 0);
    EXPECT_EQ(count(QStringLiteral("HISGENERATE")), 1);
    EXPECT_EQ(station.idleTicks(), 0);

    addKey(QStringLiteral("OLD2"), serverStampOf(2));
    // No events are processed between adding OLD2 and creating the trigger, so no tick can move
    // the row first. The history count of 1 below is the earlier OLD1; OLD2 was not copied.
    refuseDeletes();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return station.eventText().startsWith(station::StationController::kHousekeepingFailed); }, 2000));
    EXPECT_EQ(station.eventColour(), station::StationController::kRed);
    EXPECT_EQ(count(QStringLiteral("HISGENERATE")), 1);
    EXPECT_TRUE(m_boxes.shown().isEmpty());
}

TEST_P(HousekeepingTest, ChoosingMarketingClearsEarlierVisitsAtOnce)
{
    readers::installSimulatedReader();
    station::StationController station;
    station.load(nullptr);
    // Added after load, so the housekeeping done there cannot be what removes AO001.
    addVisit(QStringLiteral("AO001"), serverStampOf(1));
    addVisit(QStringLiteral("AO002"), serverStampOf(0));
    station.selectDepartment(station::Department::Marketing);
    EXPECT_EQ(station.bagian(), QStringLiteral("MRK"));
    EXPECT_EQ(count(QStringLiteral("DAFTARAO")), 1);

    exec(QStringLiteral("DROP TABLE DAFTARAO"));
    station.selectDepartment(station::Department::Marketing); // reported, and the station goes on
    // Exactly one box also proves that the first, successful choice showed none. The department
    // stays Marketing although its cleanup failed.
    ASSERT_EQ(m_boxes.shown().size(), 1);
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("Error"));
    EXPECT_EQ(station.department(), station::Department::Marketing);
}

// Unlike a failure on an idle tick, this one leaves load() as an exception for the caller to
// handle. The old key must still be in GENERATE, since there was nowhere to move it.
TEST_P(HousekeepingTest, LoadFailsWithoutHistoryTable)
{
    exec(QStringLiteral("DROP TABLE HISGENERATE"));
    addKey(QStringLiteral("OLD1"), serverStampOf(1));
    readers::installSimulatedReader();
    station::StationController station;
    EXPECT_THROW(station.load(nullptr), db::DbError);
    EXPECT_EQ(count(QStringLiteral("GENERATE")), 1);
}

GP_DATABASE_TEST_SUITE(HousekeepingTest);

} // namespace
} // namespace gp::test
