// The real station screen, offscreen, driven through the simulated reader.
#include "PaintCounter.h"
#include "ScreenGeometry.h"
#include "StationFixture.h"

#include "station/AdminScreens.h"
#include "station/formFINGER.h"
#include "ui/KeyFont.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace gp::test {
namespace {

using station::StationController;

// Runs the station window against a database and a simulated reader, using touches, mouse clicks
// and key presses, and checks the labels, the visible controls and the rows that result. Users are
// stored first and the simulated reader is installed before the window is built, because the
// window takes its touches from that reader. Widgets are found by object name, while timers and
// signals are reached through the window's controller.
class StationScreenTest : public StationTest
{
protected:
    // The lookup matches both object name and type, and a base type matches too: asking for
    // QWidget finds a label, a button or an entry field alike, which is how shown() serves them
    // all. A failed lookup is reported with the name that was asked for.
    template <typename T> T* child(const char* name)
    {
        T* widget = m_screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text(const char* label) { return child<QLabel>(label)->text(); }
    // Shown on screen: visible within the window, which itself is open.
    bool shown(const char* name) { return child<QWidget>(name)->isVisibleTo(m_screen.get()); }
    void open()
    {
        m_screen = std::make_unique<station::formFINGER>();
        m_screen->load();
        m_screen->show();
    }
    void TearDown() override
    {
        // The window and its controller go first, while what the base fixture set up is still in
        // place.
        m_screen.reset();
        StationTest::TearDown();
    }

    std::unique_ptr<station::formFINGER> m_screen;
};

TEST_P(StationScreenTest, TouchShowsTheKeyAndWritesTheRow)
{
    addUser(QStringLiteral("ADMIN"), 0, 1);
    addUser(QStringLiteral("STAFF"), 4, 2);
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    open();
    EXPECT_EQ(m_screen->windowTitle(), QStringLiteral("::. Vantora Finance"));
    EXPECT_TRUE(child<QRadioButton>("optBAGIAN(0)")->isChecked());
    EXPECT_EQ(text("Label1"), StationController::kPlaceFinger);
    EXPECT_EQ(text("Label5"), QStringLiteral("YOUR KEY"));
    EXPECT_FALSE(shown("cmdREGISTER"));
    EXPECT_FALSE(shown("cmdNOPK"));
    EXPECT_FALSE(shown("txtUSER"));

    // The first number picks the finger and matches the last argument of addUser, so finger 1 is
    // ADMIN and finger 2 is STAFF. ADMIN, stored with level 0, is offered Register; STAFF, with
    // level 4, is not.
    sim->reader()->touch(syntheticFinger(1, 5));
    EXPECT_EQ(text("lblUSER"), QStringLiteral("ADMIN"));
    EXPECT_EQ(text("lblKEY").size(), 10);
    EXPECT_EQ(text("Label1"), StationController::kPlaceFinger); // the finger has left again
    EXPECT_FALSE(child<QLabel>("Picture1")->pixmap().isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT MYKEY FROM GENERATE WHERE USERID = 'ADMIN'")).toString(), text("lblKEY"));
    EXPECT_TRUE(shown("cmdREGISTER"));

    // Register opens the administration screen through the hook the program installed.
    int opened = 0;
    // The hook lives in a shared object that outlasts this test, and the lambda holds references
    // to a local counter and to the fixture. It is therefore replaced with an empty set straight
    // after the click.
    station::AdminScreens::installed().userMaintenance = [&](QWidget* parent) {
        EXPECT_EQ(parent, m_screen.get());
        ++opened;
    };
    QTest::mouseClick(child<QPushButton>("cmdREGISTER"), Qt::LeftButton);
    station::AdminScreens::installed() = station::AdminScreens{};
    EXPECT_EQ(opened, 1);

    sim->reader()->touch(syntheticFinger(2, 5));
    EXPECT_EQ(text("lblUSER"), QStringLiteral("STAFF"));
    EXPECT_FALSE(shown("cmdREGISTER"));

    QTest::mouseClick(child<QPushButton>("cmdClear"), Qt::LeftButton);
    EXPECT_EQ(text("lblUSER"), QString());
    EXPECT_EQ(text("lblKEY"), QString());
    EXPECT_TRUE(child<QLabel>("Picture1")->pixmap().isNull());
}

TEST_P(StationScreenTest, WindowKeepsItsSizeAndShowsEveryTextWhole)
{
    const QString longName = QStringLiteral("MUHAMMAD RIZKY PRATAMA WIJAYAK");
    ASSERT_EQ(longName.size(), 30);
    addUser(QStringLiteral("ADMIN"), 0, 1);
    addUser(longName, 4, 2);
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    open();
    // Taken before the first touch, as the reference for every state below. Comparing with this
    // one start value also catches a window that grows a little at each step.
    const ScreenGeometry start = geometryOf(m_screen.get());
    expectKeyFace(m_screen.get());
    EXPECT_EQ(child<QLabel>("lblKEY")->font(), ui::keyFont());

    struct State {
        const char* name;
        int finger;
        QString user;
        QString event;
    };
    // The order matters because all states run on the same window: the failure has to clear the
    // name ADMIN left by the first, and the long name has to clear the failure text.
    const State states[] = {
        {"key shown, Register offered", 1, QStringLiteral("ADMIN"), QString()},
        {"failure text", 7, QString(), StationController::kFailed},
        {"30-character name", 2, longName, QString()},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        sim->reader()->touch(syntheticFinger(s.finger, 5));
        EXPECT_EQ(text("lblUSER"), s.user);
        EXPECT_EQ(text("Label3"), s.event);
        EXPECT_EQ(geometryOf(m_screen.get()), start);
        for (const char* label : {"lblUSER", "lblKEY", "Label1", "Label3"})
            expectWholeText(m_screen.get(), label);
    }
    // The longest reader status has room too.
    expectRoomFor(m_screen.get(), "Label1", StationController::kCooling);
}

TEST_P(StationScreenTest, FiveIdleTicksHideRegisterKeepTheResultAndRunHousekeeping)
{
    addUser(QStringLiteral("ADMIN"), 0, 1);
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    open();
    sim->reader()->touch(syntheticFinger(1, 5));
    ASSERT_TRUE(shown("cmdREGISTER"));
    QTest::mouseClick(child<QPushButton>("cmdNOPK"), Qt::LeftButton);
    ASSERT_TRUE(shown("txtUSER"));
    const QString key = text("lblKEY");
    // GENERATE now holds two rows, ADMIN's from the touch and this one with its different stamp.
    // The final count of one in HISGENERATE therefore shows that housekeeping did not take both.
    exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, TGL_IN) VALUES ('OLD', 'aa000AAAAA', ?)"),
         {serverStampOf(1)});

    // Shortened only now, so that quick ticks cannot hide the controls while the steps above still
    // need them. Five ticks of 5 ms take about 25 ms, far below the 2000 ms limit, and the wait
    // runs the event loop that the timer depends on.
    m_screen->controller().idleTimer().setInterval(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("cmdREGISTER"); }, 2000));
    EXPECT_FALSE(shown("txtUSER"));
    EXPECT_EQ(text("lblKEY"), key);
    EXPECT_EQ(count(QStringLiteral("HISGENERATE")), 1);
}

TEST_P(StationScreenTest, CheckOutEntryTakesTheTypedNameUpperCased)
{
    addUser(QStringLiteral("ADMIN"), 0, 1);
    // BUDI gets a key row but no user record, so the check-out has to work from the typed name and
    // this row alone.
    exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN) VALUES ('BUDI', 'aa000AAAAA', 'IN', ?)"),
         {serverStampOf(0)});
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    open();
    sim->reader()->touch(syntheticFinger(1, 5));
    QTest::mouseClick(child<QPushButton>("cmdNOPK"), Qt::LeftButton);
    auto* txtUSER = child<QLineEdit>("txtUSER");
    QTest::keyClicks(txtUSER, QStringLiteral("budi"));
    EXPECT_EQ(txtUSER->text(), QStringLiteral("BUDI"));
    QTest::keyClick(txtUSER, Qt::Key_Return);
    EXPECT_EQ(txtUSER->text(), QString());
    EXPECT_FALSE(shown("txtUSER"));
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM GENERATE WHERE USERID = 'BUDI'")).toString(), "OUT");
    EXPECT_TRUE(m_screen->isVisible()); // Enter did not press anything that closes the station
}

TEST_P(StationScreenTest, ReaderAttachedLaterIsSubscribed)
{
    addUser(QStringLiteral("STAFF"), 4, 2);
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    // Detached before the window opens, so the window starts without a reader and has to pick it
    // up when it is connected later.
    sim->disconnectReader();
    open();
    EXPECT_EQ(text("Label1"), StationController::kNoReader);
    sim->connectReader();
    EXPECT_EQ(text("Label1"), StationController::kPlaceFinger);
    // The reader is asked for again after connecting, so no pointer from before the disconnect is
    // used.
    sim->reader()->touch(syntheticFinger(2, 5));
    EXPECT_EQ(text("lblUSER"), QStringLiteral("STAFF"));
    sim->disconnectReader();
    EXPECT_EQ(text("Label1"), StationController::kNoReader);
}

TEST_P(StationScreenTest, SampleIsDrawnBeforeItIsCompared)
{
    addUser(QStringLiteral("STAFF"), 4, 2);
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_screen.get()));
    auto* picture = child<QLabel>("Picture1");
    PaintCounter counter(picture);
    // The controller announces the picture, then compares without returning to the event loop.
    int paintsWhenShown = -1;
    // Label and controller share a thread, so the lambda runs inside the signal, before the
    // controller goes on to compare. Only the first change that carries a picture is recorded. The
    // count stays at -1 if none comes, which fails the check below just as zero paints would.
    QObject::connect(&m_screen->controller(), &StationController::changed, picture, [&] {
        if (paintsWhenShown < 0 && !m_screen->controller().picture().isNull())
            paintsWhenShown = counter.paints();
    });

    sim->reader()->touch(syntheticFinger(2, 5));

    EXPECT_GT(paintsWhenShown, 0);
    EXPECT_EQ(text("lblUSER"), QStringLiteral("STAFF"));
}

TEST_P(StationScreenTest, RefusedInboxFileIsExplainedOnTheResultLine)
{
    QTemporaryDir inbox;
    settings::ReaderSettings settings;
    settings.inbox = inbox.path();
    readers::SimulatedBackend* sim = readers::installSimulatedReader(settings);
    open();
    QFile junk(inbox.filePath(QStringLiteral("finger.tif")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closing flushes the text to disk, so the inbox pass reads the whole file.
    junk.close();

    sim->processInbox();

    EXPECT_EQ(text("Label3"), QStringLiteral("File ditolak: finger.tif (bukan gambar jari yang bisa dibaca)"));
    EXPECT_EQ(child<QLabel>("Label3")->palette().color(QPalette::WindowText), StationController::kRed);
    EXPECT_TRUE(QFile::exists(inbox.filePath(QStringLiteral("rejected/finger.tif"))));
}

TEST_P(StationScreenTest, RepeatedFailuresShowTheCountdownAndIgnoreTouches)
{
    addUser(QStringLiteral("STAFF"), 4, 2);
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    // Built here instead of through open(), so the countdown interval is set before anything is
    // loaded. At 60000 ms no tick falls within the checks, and the text still reads 30 seconds
    // when it is compared.
    m_screen = std::make_unique<station::formFINGER>();
    m_screen->controller().failedTouchPause().countdownTimer().setInterval(60000);
    m_screen->load();
    m_screen->show();
    for (int i = 0; i < 5; ++i)
        sim->reader()->touch(syntheticFinger(3, 5));
    EXPECT_EQ(text("Label3"), QStringLiteral("Terlalu banyak percobaan gagal, tunggu 30 detik"));
    // Finger 2 belongs to a stored user and would be identified at any other time, so the empty
    // name shows that the touch was ignored and not merely unmatched.
    sim->reader()->touch(syntheticFinger(2, 5));
    EXPECT_EQ(text("lblUSER"), QString());

    EXPECT_EQ(text("Label1"), StationController::kDone);

    // With a tick every millisecond the 30 second countdown runs out well inside the 5000 ms
    // limit.
    m_screen->controller().failedTouchPause().countdownTimer().setInterval(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("Label3").isEmpty(); }, 5000));
    // Touches count again, and the status line asks for one.
    EXPECT_EQ(text("Label1"), StationController::kPlaceFinger);
    sim->reader()->touch(syntheticFinger(2, 5));
    EXPECT_EQ(text("lblUSER"), QStringLiteral("STAFF"));
}

TEST_P(StationScreenTest, PoorScanTakesItsOwnColourWhateverCameBefore)
{
    addUser(QStringLiteral("STAFF"), 4, 2);
    readers::SimulatedBackend* sim = readers::installSimulatedReader();
    open();
    const auto colour = [&] { return child<QLabel>("Label3")->palette().color(QPalette::WindowText); };
    sim->reader()->touch(syntheticFinger(2, 5));
    ASSERT_EQ(text("lblUSER"), QStringLiteral("STAFF"));
    // Confirms the starting colour, so the black that follows is a real change from blue. The
    // second half repeats this from red, since a colour left over from either result would
    // otherwise go unnoticed.
    ASSERT_EQ(colour(), StationController::kBlue);
    sim->reader()->touchPoor();
    EXPECT_EQ(text("Label3"), StationController::kPoorScan);
    EXPECT_EQ(colour(), StationController::kBlack);

    sim->reader()->touch(syntheticFinger(7, 5));
    ASSERT_EQ(colour(), StationController::kRed);
    sim->reader()->touchPoor();
    EXPECT_EQ(text("Label3"), StationController::kPoorScan);
    EXPECT_EQ(colour(), StationController::kBlack);
}

TEST_P(StationScreenTest, ExitClosesTheScreen)
{
    readers::installSimulatedReader();
    open();
    QTest::mouseClick(child<QWidget>("cmdEXIT"), Qt::LeftButton);
    EXPECT_FALSE(m_screen->isVisible());
    // Closing only hides the window, and the object lives on until TearDown, so the controller can
    // still be asked whether it has let go of its reader list.
    EXPECT_EQ(m_screen->controller().readerList(), nullptr);
}

GP_DATABASE_TEST_SUITE(StationScreenTest);

} // namespace
} // namespace gp::test
