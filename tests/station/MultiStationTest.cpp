// gatepass-multi's formFINGER, offscreen, with the simulated reader and three real databases.
#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "core/settings/SessionGlobals.h"
#include "fingerprint/readers/ReaderBackendFactory.h"
#include "fingerprint/readers/SimulatedReader.h"
#include "station/KeyIssuer.h"
#include "station/multi/MultiKeyIssuer.h"
#include "station/multi/formFINGER.h"
#include "tests/fingerprint/readers/ReaderTestSupport.h"
#include "tests/station/MultiTestDatabases.h"
#include "tests/station/PaintCounter.h"
#include "tests/station/ScreenGeometry.h"
#include "ui/KeyFont.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using gp::station::StationController;
using gp::ui::MessageBox;

const QString kFinger1User = QStringLiteral("BUDI");

class MultiStationTest : public gp::test::MultiDatabaseTest
{
protected:
    void SetUp() override
    {
        MultiDatabaseTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        backend = gp::readers::installSimulatedReader();
        yesterday = gp::mdlUTILS::serverDate(db(0)).addDays(-1);
    }
    void TearDown() override
    {
        screen.reset();
        MultiDatabaseTest::TearDown();
    }

    gp::multi::formFINGER& open()
    {
        screen = std::make_unique<gp::multi::formFINGER>(stationSettings);
        screen->controller().idleTimer().setInterval(idleMs);
        screen->load();
        screen->show();
        return *screen;
    }
    template <typename T> T* control(const QString& name) const { return screen->findChild<T*>(name); }
    QString text(const QString& label) const { return control<QLabel>(label)->text(); }
    void chooseDatabase(int index) const { control<QRadioButton>(QStringLiteral("optAR(%1)").arg(index))->click(); }
    void chooseMarketing() const { control<QRadioButton>(QStringLiteral("optBAGIAN(1)"))->click(); }
    void touch(int finger) const { backend->reader()->touch(touchImage(finger)); }
    void addKeyRow(int index, const QString& user, const QVariant& status) const
    {
        exec(index, QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN) VALUES (?, 'k', ?, ?)"),
             {user, status, yesterday});
    }
    void addOldAoRow(int index) const
    {
        exec(index, QStringLiteral("INSERT INTO DAFTARAO (KODEAO, KETERANGAN, TGL_IN) VALUES ('X01', 'OLD', ?)"),
             {yesterday});
    }

    gp::readers::testing::BackendReset resetReader;
    gp::readers::SimulatedBackend* backend = nullptr;
    std::unique_ptr<gp::multi::formFINGER> screen;
    QDateTime yesterday;
    int idleMs = 60000;
};

const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

TEST_P(MultiStationTest, StartsOnTheFirstDatabaseWithItsWorkTables)
{
    open();

    EXPECT_EQ(screen->windowTitle(), QStringLiteral("::: Vantora Finance"));
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("optAR(0)"))->isChecked());
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("optBAGIAN(0)"))->isChecked());
    EXPECT_EQ(control<QRadioButton>(QStringLiteral("optAR(2)"))->text(), QStringLiteral("AR/3"));
    EXPECT_EQ(screen->controller().databases().current(), databases().name(0));
    EXPECT_EQ(screen->controller().dbTag(), QStringLiteral("AR"));
    EXPECT_EQ(text(QStringLiteral("Label1")), StationController::kPlaceFinger);
    EXPECT_TRUE(hasTable(0, QStringLiteral("GENERATE")));
    EXPECT_TRUE(hasTable(0, QStringLiteral("DAFTARAO")));
    EXPECT_FALSE(hasTable(1, QStringLiteral("GENERATE")));
    EXPECT_FALSE(hasTable(2, QStringLiteral("DAFTARAO")));
    // No administration on this station.
    for (const char* absent : {"cmdREGISTER", "cmdNOPK", "txtUSER", "lblAR", "lblUSER"})
        EXPECT_EQ(screen->findChild<QWidget*>(QLatin1String(absent)), nullptr) << absent;
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MultiStationTest, SwitchCreatesTheMissingTableThere)
{
    createWorkTables(2);
    exec(2, QStringLiteral("DROP TABLE DAFTARAO"));
    addKeyRow(2, QStringLiteral("KEEP"), QStringLiteral("IN"));
    open();

    chooseDatabase(2);

    EXPECT_EQ(screen->controller().databases().current(), databases().name(2));
    EXPECT_EQ(screen->controller().dbTag(), QStringLiteral("AR3"));
    EXPECT_TRUE(hasTable(2, QStringLiteral("DAFTARAO")));
    EXPECT_EQ(count(2, QStringLiteral("GENERATE")), 1);
    EXPECT_FALSE(hasTable(1, QStringLiteral("GENERATE")));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MultiStationTest, FailedSwitchesAreShownAndTheStationGoesOn)
{
    stationSettings.database2 = QStringLiteral("NO/SUCH_DB");
    // A GENERATE the server reports missing that cannot be created: on SQLite a view of a missing
    // table (CREATE TABLE fails on the name), on PostgreSQL a database whose sessions only read.
    if (GetParam() == gp::test::Backend::Sqlite)
        exec(2, QStringLiteral("CREATE VIEW GENERATE AS SELECT * FROM NOSUCH"));
    else
        exec(2, QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(databases().name(2)));
    addUser(0, kFinger1User, 1);
    open();

    chooseDatabase(1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Proses Connection Data Base gagal !\r\n")));
    EXPECT_EQ(screen->controller().dbTag(), QStringLiteral("AR2"));
    // Choosing it again is a retry, not a no-op.
    chooseDatabase(1);
    ASSERT_EQ(boxes.shown().size(), 2);

    chooseDatabase(2);
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Pembuatan tabel GENERATE / DAFTARAO gagal !\r\n")))
        << boxes.last().text.toStdString();
    for (const MessageBox::Shown& shown : boxes.shown()) {
        EXPECT_EQ(shown.title, QStringLiteral("Error"));
        EXPECT_EQ(shown.icon, MessageBox::Icon::Critical);
    }

    chooseDatabase(0);
    touch(1);
    EXPECT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(text(QStringLiteral("lblUser")), kFinger1User);
    EXPECT_EQ(count(0, QStringLiteral("GENERATE"), QStringLiteral("USERID = ?"), {kFinger1User}), 1);
}

TEST_P(MultiStationTest, KeysAndAoVisitsGoToTheDatabaseChosenLast)
{
    addUser(0, kFinger1User, 1);
    addUser(1, kFinger1User, 1);
    addAo(0, QStringLiteral("A01"), QStringLiteral("ANI SATU"), 2);
    addAo(1, QStringLiteral("A01"), QStringLiteral("ANI DUA"), 2);
    open();

    chooseDatabase(1);
    touch(1);
    const QString key = text(QStringLiteral("lblKEY"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]{2}[0-9]{3}[A-Z]{5}$")).match(key).hasMatch())
        << key.toStdString();
    EXPECT_EQ(count(1, QStringLiteral("GENERATE"), QStringLiteral("USERID = ? AND MYKEY = ?"), {kFinger1User, key}), 1);
    EXPECT_EQ(count(0, QStringLiteral("GENERATE")), 0);

    // Marketing chosen on AR/1, then the database switched: the AO list followed the switch.
    chooseDatabase(0);
    chooseMarketing();
    chooseDatabase(1);
    touch(2);
    EXPECT_EQ(text(QStringLiteral("lblUser")), QStringLiteral("ANI DUA"));
    EXPECT_EQ(text(QStringLiteral("lblKEY")), QStringLiteral("A01"));
    EXPECT_EQ(count(1, QStringLiteral("DAFTARAO"), QStringLiteral("KODEAO = 'A01'")), 1);
    EXPECT_EQ(count(0, QStringLiteral("DAFTARAO")), 0);
}

TEST_P(MultiStationTest, SwitchingTheDatabaseTakesTheKeyOffTheScreen)
{
    addUser(1, kFinger1User, 1);
    addUser(2, kFinger1User, 1);
    open();
    chooseDatabase(1);
    touch(1);
    ASSERT_EQ(text(QStringLiteral("lblUser")), kFinger1User);
    ASSERT_FALSE(text(QStringLiteral("lblKEY")).isEmpty());

    chooseDatabase(2);
    EXPECT_EQ(text(QStringLiteral("lblUser")), QString());
    EXPECT_EQ(text(QStringLiteral("lblKEY")), QString());
    EXPECT_TRUE(control<QLabel>(QStringLiteral("Picture1"))->pixmap().isNull());

    touch(1);
    const QString key = text(QStringLiteral("lblKEY"));
    EXPECT_EQ(count(2, QStringLiteral("GENERATE"), QStringLiteral("USERID = ? AND MYKEY = ?"), {kFinger1User, key}), 1);
}

TEST_P(MultiStationTest, KeyWithdrawnAtTheFifthIdleMinuteLeavesTheScreen)
{
    addUser(0, kFinger1User, 1);
    open();
    const auto fiveIdleMinutes = [&] {
        for (int i = 0; i < StationController::kIdleTicksForHousekeeping; ++i)
            screen->controller().idleTick();
    };
    touch(1);
    ASSERT_FALSE(text(QStringLiteral("lblKEY")).isEmpty());

    fiveIdleMinutes();
    ASSERT_EQ(count(0, QStringLiteral("GENERATE"), QStringLiteral("USERID = ?"), {kFinger1User}), 0);
    EXPECT_EQ(text(QStringLiteral("lblUser")), QString());
    EXPECT_EQ(text(QStringLiteral("lblKEY")), QString());

    // A key the finance application has taken up is not withdrawn, and stays.
    touch(1);
    const QString key = text(QStringLiteral("lblKEY"));
    ASSERT_FALSE(key.isEmpty());
    exec(0, QStringLiteral("UPDATE GENERATE SET STATUS = 'IN'"));
    fiveIdleMinutes();
    EXPECT_EQ(text(QStringLiteral("lblUser")), kFinger1User);
    EXPECT_EQ(text(QStringLiteral("lblKEY")), key);
}

TEST_P(MultiStationTest, SampleIsDrawnBeforeItIsCompared)
{
    addUser(0, kFinger1User, 1);
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    auto* picture = control<QLabel>(QStringLiteral("Picture1"));
    gp::test::PaintCounter counter(picture);
    // The controller announces the picture, then compares without returning to the event loop: the box must
    // have been painted by then, or the operator sees the finger only with the result.
    int paintsWhenShown = -1;
    QObject::connect(&screen->controller(), &StationController::changed, picture, [&] {
        if (paintsWhenShown < 0 && !screen->controller().picture().isNull())
            paintsWhenShown = counter.paints();
    });

    touch(1);

    ASSERT_GE(paintsWhenShown, 0);
    EXPECT_GT(paintsWhenShown, 0);
    EXPECT_FALSE(text(QStringLiteral("lblKEY")).isEmpty());
}

TEST_P(MultiStationTest, RefusedInboxFileIsExplainedOnTheResultLine)
{
    QTemporaryDir inbox;
    gp::settings::ReaderSettings settings;
    settings.inbox = inbox.path();
    backend = gp::readers::installSimulatedReader(settings);
    open();
    QFile empty(inbox.filePath(QStringLiteral("finger.png")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    backend->processInbox();

    EXPECT_EQ(text(QStringLiteral("Label3")), QStringLiteral("File ditolak: finger.png (file kosong)"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label3"))->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_P(MultiStationTest, WindowKeepsItsSizeAndDrawsTheKeyInTheStationsKeyFace)
{
    const QString longName = QStringLiteral("MUHAMMAD RIZKY PRATAMA WIJAYAK");
    addUser(0, kFinger1User, 1);
    addUser(0, longName, 2);
    open();
    const gp::test::ScreenGeometry start = gp::test::geometryOf(screen.get());
    gp::test::expectKeyFace(screen.get());
    EXPECT_EQ(control<QLabel>(QStringLiteral("lblKEY"))->font(), gp::ui::keyFont());

    struct State {
        const char* name;
        int finger;
        QString user;
        QString event;
    };
    const State states[] = {
        {"key shown", 1, kFinger1User, QString()},
        {"failure text", 7, QString(), StationController::kFailed},
        {"30-character name", 2, longName, QString()},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        touch(s.finger);
        EXPECT_EQ(text(QStringLiteral("lblUser")), s.user);
        EXPECT_EQ(text(QStringLiteral("Label3")), s.event);
        EXPECT_EQ(gp::test::geometryOf(screen.get()), start);
        for (const char* label : {"lblUser", "lblKEY", "Label1", "Label3"})
            gp::test::expectWholeText(screen.get(), label);
    }
    gp::test::expectRoomFor(screen.get(), "Label1", StationController::kCooling);
}

TEST_P(MultiStationTest, LoggedInUserGetsNoSecondKey)
{
    addUser(0, kFinger1User, 1);
    open();
    addKeyRow(0, kFinger1User, QStringLiteral("IN"));

    touch(1);

    EXPECT_EQ(text(QStringLiteral("Label3")), StationController::kFailed);
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label3"))->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(text(QStringLiteral("lblKEY")), QString());
    EXPECT_EQ(count(0, QStringLiteral("GENERATE")), 1);
}

// The fifth idle minute withdraws the unused keys this station issued, in every database it issued
// them in, while another station on the same database and gatepass keep theirs: a key the other
// station has just shown, the key it has since given this station's user, gatepass's pending key.
// The AO list is cleared only in AR/1, once it is in use again.
TEST_P(MultiStationTest, FifthIdleMinuteWithdrawsOnlyThisStationsUnusedKeys)
{
    idleMs = 5;
    for (int index : {0, 1}) {
        createWorkTables(index);
        addUser(index, kFinger1User, 1);
        addUser(index, QStringLiteral("SITI"), 2);
        addKeyRow(index, QStringLiteral("BLANK"), QStringLiteral(" "));
        addOldAoRow(index);
    }
    screen = std::make_unique<gp::multi::formFINGER>(stationSettings);
    screen->controller().idleTimer().setInterval(60000);
    screen->load();
    screen->show();
    touch(1);
    const QString mine0 = text(QStringLiteral("lblKEY"));
    touch(2);
    chooseDatabase(1);
    touch(1);
    const QString mine1 = text(QStringLiteral("lblKEY"));
    ASSERT_FALSE(mine0.isEmpty());
    ASSERT_FALSE(mine1.isEmpty());
    // Another station on AR/1: a key just shown to its user, and a new key for SITI in her row.
    const gp::multi::MultiKeyIssuer other;
    const QString others = other.issue(QStringLiteral("TONO"), db(0)).key;
    const QString sitisNew = other.issue(QStringLiteral("SITI"), db(0)).key;
    ASSERT_FALSE(others.isEmpty());
    ASSERT_FALSE(sitisNew.isEmpty());
    gp::station::KeyIssuer().issue(QStringLiteral("GATEPASS"), QStringLiteral("#pw"), db(1));
    chooseMarketing();
    EXPECT_EQ(count(1, QStringLiteral("DAFTARAO")), 1);

    screen->controller().idleTimer().setInterval(idleMs);
    QTRY_COMPARE_WITH_TIMEOUT(count(1, QStringLiteral("GENERATE"), QStringLiteral("MYKEY = ?"), {mine1}), 0, 5000);
    EXPECT_EQ(count(0, QStringLiteral("GENERATE"), QStringLiteral("MYKEY = ?"), {mine0}), 0);
    EXPECT_EQ(count(0, QStringLiteral("GENERATE"), QStringLiteral("USERID = 'TONO' AND MYKEY = ?"), {others}), 1);
    EXPECT_EQ(count(0, QStringLiteral("GENERATE"), QStringLiteral("USERID = 'SITI' AND MYKEY = ?"), {sitisNew}), 1);
    EXPECT_EQ(count(1, QStringLiteral("GENERATE"), QStringLiteral("USERID = 'GATEPASS'")), 1);
    EXPECT_EQ(count(1, QStringLiteral("GENERATE"), QStringLiteral("USERID = 'BLANK'")), 1);
    EXPECT_EQ(count(0, QStringLiteral("GENERATE")), 3);
    EXPECT_EQ(count(1, QStringLiteral("DAFTARAO")), 1);
    EXPECT_EQ(count(0, QStringLiteral("DAFTARAO")), 1);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    chooseDatabase(0);
    EXPECT_EQ(count(0, QStringLiteral("DAFTARAO")), 0);
}

TEST_P(MultiStationTest, RepeatedFailuresShowTheCountdownAndIgnoreTouches)
{
    addUser(0, kFinger1User, 1);
    screen = std::make_unique<gp::multi::formFINGER>(stationSettings);
    gp::station::FailedTouchPause& pause = screen->controller().failedTouchPause();
    pause.countdownTimer().setInterval(60000);
    screen->load();
    screen->show();
    for (int i = 0; i < 5; ++i)
        touch(3);
    EXPECT_EQ(text(QStringLiteral("Label3")), QStringLiteral("Terlalu banyak percobaan gagal, tunggu 30 detik"));
    touch(1);
    EXPECT_EQ(text(QStringLiteral("lblUser")), QString());
    EXPECT_EQ(count(0, QStringLiteral("GENERATE")), 0);

    pause.countdownTimer().setInterval(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(QStringLiteral("Label3")).isEmpty(); }, 5000));
    touch(1);
    EXPECT_EQ(text(QStringLiteral("lblUser")), kFinger1User);
}

// Closing withdraws this station's unused keys in every database it issued them in, also in one
// it has left; what another station issued, or this one's key the finance application took up,
// stays.
TEST_P(MultiStationTest, ClosingWithdrawsThisStationsUnusedKeysEverywhere)
{
    for (int index : {0, 2}) {
        createWorkTables(index);
        addUser(index, kFinger1User, 1);
        addUser(index, QStringLiteral("SITI"), 2);
        addKeyRow(index, QStringLiteral("UNUSED"), kNull);
        addKeyRow(index, QStringLiteral("BLANK"), QStringLiteral(""));
    }
    open();
    touch(1);
    touch(2);
    exec(0, QStringLiteral("UPDATE GENERATE SET STATUS = 'IN' WHERE USERID = 'SITI'"));
    chooseDatabase(2);
    touch(1);
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    ASSERT_TRUE(screen->isVisible()) << "Esc must not close the station";
    EXPECT_EQ(count(2, QStringLiteral("GENERATE")), 3);

    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdEXIT")), Qt::LeftButton);

    EXPECT_FALSE(screen->isVisible());
    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(count(index, QStringLiteral("GENERATE"), QStringLiteral("USERID = ?"), {kFinger1User}), 0);
        EXPECT_EQ(count(index, QStringLiteral("GENERATE"), QStringLiteral("USERID = 'UNUSED'")), 1);
        EXPECT_EQ(count(index, QStringLiteral("GENERATE"), QStringLiteral("USERID = 'BLANK'")), 1);
    }
    EXPECT_EQ(count(0, QStringLiteral("GENERATE"), QStringLiteral("USERID = 'SITI' AND STATUS = 'IN'")), 1);
}

GP_DATABASE_TEST_SUITE(MultiStationTest);

} // namespace
