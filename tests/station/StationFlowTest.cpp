// The sample flow on real databases: the best record identified, key issue and reuse, the
// clash test, AO visits, failures, and who may see Register.
#include "StationFixture.h"

#include "station/AdminScreens.h"
#include "station/Housekeeping.h"
#include "station/StationController.h"
#include "station/multi/MultiKeyIssuer.h"
#include "tests/support/ProcessTimeZone.h"

#include <QRegularExpression>

namespace gp::test {
namespace {

using station::Department;
using station::StationController;

// Runs a loaded StationController against a real database. Tests seed rows, pass a sample straight
// to the controller, and then compare its texts, gLevel and the stored rows, all in the same
// thread of calls.
class StationFlowTest : public StationTest
{
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be asked for here before a controller is loaded without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The simulated reader goes in before load(), which has to find a reader: until the
        // controller is ready it ignores samples, and each test below would see empty texts.
        readers::installSimulatedReader();
        m_station = std::make_unique<StationController>();
        m_station->load(nullptr);
        ASSERT_TRUE(m_station->readerReady());
    }
    void TearDown() override
    {
        // The controller goes first, while the reader backend and the database it works with still
        // exist.
        m_station.reset();
        StationTest::TearDown();
    }
    StationController& station() { return *m_station; }
    // sample() takes impression 5 by default, while enrolment used 1 to 3, so a match is between
    // different impressions of a finger.
    void scan(int finger) { station().sampleAcquired(sample(finger)); }
    // Seconds from the stored time `column` of the row to the server's clock, as the server counts.
    double secondsBeforeServerClock(const QString& table, const QString& column, const QString& user) const
    {
        // The database does the subtraction itself, so no time passes through the client's time
        // zone. SQLite counts in days: a difference of 3 seconds is 3/86400 of a day, and times
        // 86400 gives 3 again.
        const QString behind = backend() == Backend::Sqlite
                                   ? QStringLiteral("(julianday('now','localtime') - julianday(%1)) * 86400")
                                   : QStringLiteral("EXTRACT(EPOCH FROM LOCALTIMESTAMP - %1)");
        const QString who = table == QLatin1String("DAFTARAO") ? QStringLiteral("KODEAO") : QStringLiteral("USERID");
        const QVariant seconds = value(QStringLiteral("SELECT ") + behind.arg(column) + QStringLiteral(" FROM ") +
                                           table + QStringLiteral(" WHERE ") + who + QStringLiteral(" = ?"),
                                       {user});
        // A NULL time would turn into 0.0 and pass as "just now"; the huge number makes the
        // caller's upper limit fail instead.
        return seconds.isNull() ? 1e9 : seconds.toDouble();
    }

    std::unique_ptr<StationController> m_station;
};

TEST_P(StationFlowTest, FinanceUserGetsKeyAndRow)
{
    // The password holds a character outside ASCII, so a conversion on its way from TBLUSER to
    // GENERATE would show in the comparison below.
    addUser(QStringLiteral("BUDI"), 4, 1, QStringLiteral("\x8d!x"));
    scan(1);

    EXPECT_EQ(station().userText(), QStringLiteral("BUDI"));
    // Ten characters: two small letters, three digits, five capitals, as in "aa111AAAAA".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]{2}[0-9]{3}[A-Z]{5}$")).match(station().keyText()).hasMatch())
        << station().keyText().toStdString();
    EXPECT_EQ(station().statusText(), StationController::kDone);
    EXPECT_EQ(station().eventColour(), StationController::kBlue);
    EXPECT_EQ(gLevel, 4);

    QSqlQuery row = db::execute(QStringLiteral("SELECT USERID, MYKEY, password, STATUS, TGL_IN, TGL_OUT, NMKOMPUTER "
                                               "FROM GENERATE"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("BUDI"));
    EXPECT_EQ(row.value(1).toString(), station().keyText());
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("\x8d!x")); // as stored, never deciphered
    // A new key starts with no STATUS, which the clash test counts as pending. TGL_OUT stays NULL
    // as well until a check-out.
    EXPECT_TRUE(row.value(3).isNull());
    EXPECT_FALSE(row.value(4).isNull());
    EXPECT_TRUE(row.value(5).isNull());
    EXPECT_TRUE(row.value(6).isNull());
    EXPECT_FALSE(row.next());
}

TEST_P(StationFlowTest, SecondKeyOfTheDayReusesTheRow)
{
    addUser(QStringLiteral("BUDI"), 4, 1);
    // The row is dated today by the server's clock and has no password, so the scan can show what
    // a reissue changes (MYKEY, password) and what it keeps (STATUS, TGL_IN).
    exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN) VALUES (?, ?, ?, ?)"),
         {QStringLiteral("BUDI"), QStringLiteral("aa111AAAAA"), QStringLiteral("IN"), serverStampOf(0)});
    // Read back from the table, so that both sides of the later comparison have the text form the
    // driver gives.
    const QString firstIn = value(QStringLiteral("SELECT TGL_IN FROM GENERATE")).toString();
    // A fixed source makes the new key known beforehand and certain to differ from the old one.
    station().setKeySource([] { return QStringLiteral("bb222BBBBB"); });
    scan(1);

    EXPECT_EQ(station().keyText(), QStringLiteral("bb222BBBBB"));
    EXPECT_EQ(count(QStringLiteral("GENERATE")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM GENERATE")).toString(), QStringLiteral("bb222BBBBB"));
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM GENERATE")).toString(), QStringLiteral("IN"));
    EXPECT_EQ(value(QStringLiteral("SELECT TGL_IN FROM GENERATE")).toString(), firstIn);
    EXPECT_EQ(value(QStringLiteral("SELECT password FROM GENERATE")).toString(), QStringLiteral("#pw"));
}

// A row left from an earlier day (the station ran past midnight, or its housekeeping failed) is
// the housekeeping's: it reaches HISGENERATE as it stood, with the STATUS and TGL_OUT of
// yesterday's key, before today's key is written, and today's key is dated today so that the next
// housekeeping leaves it. A row without TGL_IN is never archived and keeps its NULL.
TEST_P(StationFlowTest, RowOfAnEarlierDayIsArchivedBeforeTheNewKeyIsWritten)
{
    addUser(QStringLiteral("BUDI"), 4, 1);
    const QDate today = serverStampOf(0).date();
    struct Case {
        const char* name;
        QVariant tglIn;
        bool datedToday;
    };
    // The third case binds a typed null, which is stored as NULL. The flag says whether the row
    // should end up with today's date, and with it whether the old key should have moved to
    // HISGENERATE.
    const Case cases[] = {
        {"yesterday", serverStampOf(1), true},
        {"a month ago", serverStampOf(30), true},
        {"no TGL_IN", QVariant(QMetaType(QMetaType::QDateTime)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied for each case, so the counts of 1 and 0 below belong to this
        // case alone.
        exec(QStringLiteral("DELETE FROM GENERATE"));
        exec(QStringLiteral("DELETE FROM HISGENERATE"));
        exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN, TGL_OUT) "
                            "VALUES ('BUDI', 'aa111AAAAA', 'OUT', ?, ?)"),
             {c.tglIn, c.tglIn});
        scan(1);
        ASSERT_FALSE(station().keyText().isEmpty());
        EXPECT_EQ(count(QStringLiteral("GENERATE")), 1);
        const QDateTime stored = db::dialect().toDateTime(value(QStringLiteral("SELECT TGL_IN FROM GENERATE")));
        // A NULL TGL_IN reads back as an invalid QDateTime, so for the third case this proves that
        // the scan did not fill it in.
        EXPECT_EQ(stored.isValid(), c.datedToday);
        if (c.datedToday) {
            EXPECT_EQ(stored.date(), today);
            EXPECT_EQ(count(QStringLiteral("HISGENERATE")), 1);
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM HISGENERATE WHERE USERID = 'BUDI' AND "
                                           "MYKEY = 'aa111AAAAA' AND STATUS = 'OUT' AND TGL_OUT IS NOT NULL"))
                          .toInt(),
                      1)
                << "yesterday's key reaches the history as it stood";
            EXPECT_TRUE(value(QStringLiteral("SELECT STATUS FROM GENERATE")).isNull())
                << "today's key is pending, as in a new row";
        } else {
            EXPECT_EQ(count(QStringLiteral("HISGENERATE")), 0);
        }

        // Another housekeeping run has to find nothing to move: the row is now dated today or has
        // no TGL_IN. The key on the screen must still be the one in the table.
        EXPECT_EQ(station::appHISGENERATE(), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM GENERATE")).toString(), station().keyText());
    }
}

TEST_P(StationFlowTest, KeyEqualToAPendingKeyIsRefused)
{
    addUser(QStringLiteral("BUDI"), 4, 1);
    struct Case {
        QVariant status;
        bool accepted;
    };
    // Another user's key blocks an equal one while its STATUS is NULL, empty or blanks. Once it is
    // IN or OUT the same key may be given out again.
    const Case cases[] = {{QVariant(QMetaType(QMetaType::QString)), false},
                          {QStringLiteral(""), false},
                          {QStringLiteral("  "), false},
                          {QStringLiteral("IN"), true},
                          {QStringLiteral("OUT"), true}};
    for (const Case& c : cases) {
        // A null status also converts to an empty string, so it gets a name of its own to tell the
        // first two cases apart in a failure message.
        SCOPED_TRACE(c.status.isNull() ? "NULL" : c.status.toString().toStdString());
        exec(QStringLiteral("DELETE FROM GENERATE"));
        exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("SITI"), QStringLiteral("cc333CCCCC"), c.status, serverStampOf(0)});
        // The source gives SITI's key whenever it is asked, so drawing again could not get round
        // the clash.
        station().setKeySource([] { return QStringLiteral("cc333CCCCC"); });
        scan(1);
        // SITI's row is there in each case, so only BUDI's rows show whether the key was accepted.
        const int budiRows =
            value(QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE USERID = ?"), {QStringLiteral("BUDI")}).toInt();
        EXPECT_EQ(budiRows, c.accepted ? 1 : 0);
        EXPECT_EQ(station().keyText(), c.accepted ? QStringLiteral("cc333CCCCC") : QString());
        EXPECT_EQ(station().eventText(), c.accepted ? QString() : StationController::kFailed);
        EXPECT_EQ(station().eventColour(), c.accepted ? StationController::kBlue : StationController::kRed);
    }
}

// The stored form of a template enrolled from the top `rows` of one impression only: the same finger, but less of it
// than a full enrolment holds.
QString partialHex(int finger, int impression, int rows)
{
    readers::RawSample raw;
    raw.image = syntheticFinger(finger, impression).copy(0, 0, syntheticFinger(finger, impression).width(), rows);
    const biometrics::FeatureExtraction fx = biometrics::extractFeatures(raw);
    // An empty result tells the caller that this crop gave no usable features; it then goes on to
    // the next height.
    if (fx.poor)
        return {};
    return mdlUTILS::bytesToHex(biometrics::enrolTemplate({fx}).Export());
}

// Two records that both verify the touch: the one the touch fits best gets the key, wherever it stands in server
// order (the first one that verifies would be the wrong person here).
TEST_P(StationFlowTest, BestRecordWinsOverAnEarlierOneThatAlsoVerifies)
{
    // This is the same impression that scan(2) sends later, so what the search below finds out
    // about the match holds for the station's touch too.
    const biometrics::FeatureSet touch = biometrics::extractFeatures(sample(2)).featureSet;
    const biometrics::Template right = biometrics::importTemplate(mdlUTILS::hexToBytes(enrolledHex(2)));
    QString partial;
    // Crops shrink by 10 rows and stay above 80: an image 100 rows high would be tried at 100 and
    // 90. The first crop that meets both conditions is kept.
    for (int rows = syntheticFinger(2, 4).height(); rows > 80 && partial.isEmpty(); rows -= 10) {
        const QString hex = partialHex(2, 4, rows);
        if (hex.isEmpty())
            continue;
        const biometrics::Template t = biometrics::importTemplate(mdlUTILS::hexToBytes(hex));
        // Index 1 is the full enrolment. The partial one must verify by itself, or taking the
        // first match would give the right answer too, and it must lose when both are compared, or
        // there would be no clear winner.
        if (biometrics::verifyTemplate(t, touch) && biometrics::identifyTemplate({t, right}, touch).identified == 1)
            partial = hex;
    }
    ASSERT_FALSE(partial.isEmpty()) << "no one-impression enrolment both verifies and loses to the full one";

    // Finger 0 stores an empty template, so the search also has to get past a record without a
    // finger. The levels 0 and 3 let gLevel confirm which record won.
    addUser(QStringLiteral("NOFINGER"), 0, 0);
    exec(QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, kodefinger) VALUES ('PARTIAL', '#pw', 0, ?)"),
         {partial});
    addUser(QStringLiteral("RIGHT"), 3, 2);
    scan(2);
    EXPECT_EQ(station().userText(), QStringLiteral("RIGHT"));
    EXPECT_EQ(gLevel, 3);
    EXPECT_EQ(value(QStringLiteral("SELECT USERID FROM GENERATE")).toString(), QStringLiteral("RIGHT"));
}

// Two records claiming the touch alike: nobody is identified, and the attempt fails as an unknown finger does.
TEST_P(StationFlowTest, TouchTwoRecordsClaimAlikeFails)
{
    // Both rows get the same cached template text, so the touch fits them exactly alike and
    // neither can win by a small margin.
    addUser(QStringLiteral("FIRST"), 0, 2);
    addUser(QStringLiteral("SECOND"), 3, 2);
    scan(2);
    EXPECT_EQ(station().userText(), QString());
    EXPECT_EQ(station().eventText(), StationController::kFailed);
    EXPECT_EQ(station().eventColour(), StationController::kRed);
    // FIRST has level 0, which would open Register, so a tie must not leave either record's level
    // behind.
    EXPECT_EQ(gLevel, kNoLevel);
    EXPECT_EQ(count(QStringLiteral("GENERATE")), 0);

    addAo(QStringLiteral("AO001"), QStringLiteral("RINA"), 2);
    addAo(QStringLiteral("AO002"), QStringLiteral("SARI"), 2);
    station().selectDepartment(Department::Marketing);
    scan(2);
    EXPECT_EQ(station().eventText(), StationController::kFailed);
    EXPECT_EQ(count(QStringLiteral("DAFTARAO")), 0);
}

TEST_P(StationFlowTest, UnknownFingerAndPoorScanFail)
{
    addUser(QStringLiteral("BUDI"), 0, 1);
    // "ZZ" is not hex text and yields no template. Such a record must not stop the search or be
    // taken for a match; the attempt still ends as an unknown finger.
    exec(QStringLiteral("INSERT INTO TBLUSER (namauser, level, kodefinger) VALUES ('BROKEN', 0, 'ZZ')"));
    scan(3);
    EXPECT_EQ(station().eventText(), StationController::kFailed);
    EXPECT_EQ(station().eventColour(), StationController::kRed);
    EXPECT_EQ(gLevel, kNoLevel);
    EXPECT_EQ(count(QStringLiteral("GENERATE")), 0);

    // This sample carries a reason and no image. It gets a message of its own, apart from the one
    // for a finger that nobody owns.
    readers::RawSample poor;
    poor.poorReason = QStringLiteral("finger moved too fast");
    station().sampleAcquired(poor);
    EXPECT_EQ(station().eventText(), StationController::kPoorScan);
    EXPECT_EQ(station().userText(), QString());
    EXPECT_EQ(count(QStringLiteral("GENERATE")), 0);
}

TEST_P(StationFlowTest, MarketingRecordsTheAoOncePerDay)
{
    // The blanks around the name are stored but must not reach the screen. For an AO the key field
    // shows the code, not a generated key.
    addAo(QStringLiteral("AO001"), QStringLiteral("  RINA  "), 4);
    station().selectDepartment(Department::Marketing);
    scan(4);
    EXPECT_EQ(station().userText(), QStringLiteral("RINA"));
    EXPECT_EQ(station().keyText(), QStringLiteral("AO001"));
    EXPECT_EQ(station().eventColour(), StationController::kBlue);
    EXPECT_EQ(gLevel, kNoLevel);
    EXPECT_FALSE(station().registerVisible());

    // Changing the name between two scans shows what the second does: the day's row stays the only
    // one, and its KETERANGAN takes the new name.
    exec(QStringLiteral("UPDATE FINGERAO SET nama = ?"), {QStringLiteral("RINA W")});
    scan(4);
    EXPECT_EQ(count(QStringLiteral("DAFTARAO")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT KETERANGAN FROM DAFTARAO")).toString(), QStringLiteral("RINA W"));
    EXPECT_FALSE(value(QStringLiteral("SELECT TGL_IN FROM DAFTARAO")).isNull());
    EXPECT_EQ(count(QStringLiteral("GENERATE")), 0);
}

// Register is an access right: only the last attempt counts, and only a senior user grants it.
TEST_P(StationFlowTest, RegisterFollowsTheLastAttempt)
{
    // Levels 0 and 2 open Register, level 4 does not, and an AO has no level at all.
    addUser(QStringLiteral("ADMIN"), 0, 1);
    addUser(QStringLiteral("MANAGER"), 2, 2);
    addUser(QStringLiteral("STAFF"), 4, 3);
    addAo(QStringLiteral("AO001"), QStringLiteral("RINA"), 4);
    readers::RawSample poor;
    poor.poorReason = QStringLiteral("too short");

    scan(1);
    EXPECT_TRUE(station().registerVisible());
    scan(3); // Staff
    EXPECT_FALSE(station().registerVisible());
    EXPECT_EQ(gLevel, 4);
    scan(2); // Manager
    EXPECT_TRUE(station().registerVisible());
    station().sampleAcquired(poor);
    EXPECT_FALSE(station().registerVisible());
    // Register is made visible again before each attempt that should take it away; otherwise a
    // false result would prove nothing.
    scan(1);
    scan(5); // nobody's finger
    EXPECT_FALSE(station().registerVisible());
    scan(1);
    station().selectDepartment(Department::Marketing);
    EXPECT_TRUE(station().registerVisible()); // choosing the department is no attempt
    scan(4);
    EXPECT_FALSE(station().registerVisible());
    station().selectDepartment(Department::Finance);
    scan(1);
    station().clear();
    EXPECT_FALSE(station().registerVisible());
    EXPECT_EQ(station().userText(), QString());
    EXPECT_EQ(station().keyText(), QString());
}

TEST_P(StationFlowTest, RegisterOpensTheScreenOfTheDepartmentWithTheGrantingLevel)
{
    addUser(QStringLiteral("MANAGER"), 2, 2);
    QStringList opened;
    station::AdminScreens& hooks = station::AdminScreens::installed();
    // The level is noted at the moment the screen opens, so "formUSER:2" shows both which screen
    // came up and that the manager's level was in force.
    hooks.userMaintenance = [&](QWidget*) { opened << QStringLiteral("formUSER:%1").arg(gLevel); };
    hooks.aoEnrolment = [&](QWidget*) { opened << QStringLiteral("formREGFINGERAO:%1").arg(gLevel); };

    station().openRegister(nullptr); // hidden: nothing opens
    scan(2);
    station().openRegister(nullptr);
    // The department changes without a new scan, so the right gained by finger 2 has to carry over
    // to the AO screen.
    station().selectDepartment(Department::Marketing);
    station().openRegister(nullptr);
    // The hooks are shared by the whole process and hold references to this test's locals, so they
    // have to be put back before the test returns.
    hooks = station::AdminScreens{};
    EXPECT_EQ(opened, (QStringList{QStringLiteral("formUSER:2"), QStringLiteral("formREGFINGERAO:2")}));
}

TEST_P(StationFlowTest, NoKeyIsIssuedBehindAnOpenAdministrationScreen)
{
    addUser(QStringLiteral("ADMIN"), 0, 1);
    addUser(QStringLiteral("BUDI"), 4, 2);
    station::AdminScreens& hooks = station::AdminScreens::installed();
    // The hook stands in for an open screen: openRegister() has not returned yet when BUDI's
    // finger arrives. The sample must be dropped, leaving the administrator's level 0 in place
    // instead of BUDI's 4.
    hooks.userMaintenance = [&](QWidget*) {
        scan(2);
        EXPECT_EQ(gLevel, 0);
    };
    scan(1);
    station().openRegister(nullptr);
    hooks = station::AdminScreens{};
    // The administrator's own scan wrote a row too, so the count is limited to BUDI.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE USERID = 'BUDI'")).toInt(), 0);
    scan(2); // back on top, the station serves again
    EXPECT_EQ(station().userText(), QStringLiteral("BUDI"));
}

TEST_P(StationFlowTest, SamplesBeforeTheReaderIsReadyAreIgnored)
{
    addUser(QStringLiteral("BUDI"), 4, 1);
    // load() is not called on this controller, so it has no reader ready. The finger is enrolled
    // and would otherwise get a key, which makes the empty result meaningful.
    StationController fresh;
    fresh.sampleAcquired(sample(1));
    EXPECT_EQ(fresh.userText(), QString());
    EXPECT_EQ(count(QStringLiteral("GENERATE")), 0);
}

TEST_P(StationFlowTest, CheckOutMarksOnlyTheInRowsOfThatUser)
{
    addUser(QStringLiteral("ADMIN"), 0, 1);
    // SITI is IN under another name, and BUDI2 begins with the name checked out but has an empty
    // STATUS. Neither row may change.
    for (const auto& [user, status] : {std::pair{"BUDI", "IN"}, {"SITI", "IN"}, {"BUDI2", ""}}) {
        exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN) VALUES (?, 'aa000AAAAA', ?, ?)"),
             {QString::fromLatin1(user), QString::fromLatin1(status), serverStampOf(0)});
    }
    station().showCheckOutEntry();
    EXPECT_FALSE(station().checkOutEntryVisible()); // nobody senior identified
    scan(1);
    EXPECT_TRUE(station().checkOutButtonVisible());
    station().showCheckOutEntry();
    ASSERT_TRUE(station().checkOutEntryVisible());
    // The name is typed in small letters and still has to reach the row stored as BUDI.
    station().checkOut(QStringLiteral("budi"));
    EXPECT_FALSE(station().checkOutEntryVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM GENERATE WHERE USERID = 'BUDI'")).toString(), "OUT");
    EXPECT_FALSE(value(QStringLiteral("SELECT TGL_OUT FROM GENERATE WHERE USERID = 'BUDI'")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM GENERATE WHERE USERID = 'SITI'")).toString(), "IN");
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM GENERATE WHERE USERID = 'BUDI2'")).toString(), "");
}

// Every time the station writes is the server's clock as the server reads it, whatever the time
// zones of station and server, so nothing issued today counts as old either. The embedded
// database's clock is the station's own, so there only the station's zone changes.
TEST_P(StationFlowTest, StoredTimesAreTheServersWhateverTheTimeZones)
{
    addUser(QStringLiteral("ADMIN"), 0, 1);
    addAo(QStringLiteral("AO001"), QStringLiteral("SITI"), 2);
    struct Zones {
        const char* station;
        const char* server;
    };
    // Jakarta is 7 hours ahead of UTC, and Etc/GMT-11, whose sign runs the other way, is 11 hours
    // ahead. The station is thus ahead of the server in two passes and behind it in one.
    for (const Zones& zones :
         {Zones{"Asia/Jakarta", "UTC"}, Zones{"UTC", "Asia/Jakarta"}, Zones{"Etc/GMT-11", "UTC"}}) {
        SCOPED_TRACE(std::string("station ") + zones.station + ", server " + zones.server);
        // Rows of the previous pass were stamped under other zones and could look hours old or new
        // in this one.
        exec(QStringLiteral("DELETE FROM GENERATE"));
        exec(QStringLiteral("DELETE FROM DAFTARAO"));
        const ProcessTimeZone zone(zones.station);
        // SET takes no bound parameters, so the zone is written into the text. It holds for this
        // session, which the station's statements share.
        if (backend() == Backend::Postgres)
            exec(QStringLiteral("SET TimeZone = '%1'").arg(QLatin1String(zones.server)));
        // BUDI's row is IN so that the check-out has something to stamp, and its time comes from
        // the server's own expression, not from a bound value.
        exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN) VALUES ('BUDI', 'aa000AAAAA', "
                            "'IN', ") +
             db::dialect().serverStampSql() + QStringLiteral(")"));

        // The administrator's scan has two uses: it writes a TGL_IN to check, and it grants the
        // right that the check-out needs.
        scan(1);
        ASSERT_FALSE(station().keyText().isEmpty());
        station().showCheckOutEntry();
        station().checkOut(QStringLiteral("budi"));
        station().selectDepartment(Department::Marketing);
        scan(2);
        ASSERT_EQ(station().keyText(), QStringLiteral("AO001"));
        station().selectDepartment(Department::Finance);
        // The issuer for several databases has its own way of writing a key, so its stamp is
        // checked beside the station's.
        ASSERT_TRUE(multi::MultiKeyIssuer().issue(QStringLiteral("MULTI")).issued());

        for (const auto& [table, column, who] :
             {std::tuple{"GENERATE", "TGL_IN", "ADMIN"}, std::tuple{"GENERATE", "TGL_OUT", "BUDI"},
              std::tuple{"DAFTARAO", "TGL_IN", "AO001"}, std::tuple{"GENERATE", "TGL_IN", "MULTI"}}) {
            const double behind =
                secondsBeforeServerClock(QLatin1String(table), QLatin1String(column), QLatin1String(who));
            // A station in Jakarta writing its own time to a UTC server would be 7 hours ahead and
            // give about -25200 here; the opposite mistake gives about +25200 and breaks the upper
            // limit.
            EXPECT_GE(behind, 0.0) << table << "." << column;
            EXPECT_LT(behind, 10.0) << table << "." << column;
        }
        // Both clean-ups compare stored times with the server's day, so a stamp from the wrong
        // zone could make a row written just now count as old.
        EXPECT_EQ(station::appHISGENERATE(), 0);
        EXPECT_EQ(station::delFINGERAO(), 0);
    }
    // The zone stays with the session after the loop, so it is set to UTC once the last pass is
    // over.
    if (backend() == Backend::Postgres)
        exec(QStringLiteral("SET TimeZone = 'UTC'"));
}

GP_DATABASE_TEST_SUITE(StationFlowTest);

} // namespace
} // namespace gp::test
