// The pause after repeated failed identifications: what counts as a failure, the countdown on
// Label3, touches ignored meanwhile, and the settings that size or switch it off.
#include "StationFixture.h"

#include "core/settings/ProgramOptions.h"
#include "station/StationController.h"

#include <QSignalSpy>
#include <QTest>

namespace gp::test {
namespace {

using station::FailedTouchPause;
using station::StationController;

constexpr int kKnownFinger = 1;
constexpr int kStrangerFinger = 3;

class FailedTouchPauseTest : public StationTest
{
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        readers::installSimulatedReader();
        addUser(QStringLiteral("BUDI"), 4, kKnownFinger);
    }
    void TearDown() override
    {
        m_station.reset();
        StationTest::TearDown();
    }
    // A station loaded with the settings as they are now; a pause second lasts `secondMs`.
    StationController& start(int secondMs = 1)
    {
        m_station = std::make_unique<StationController>();
        m_station->failedTouchPause().countdownTimer().setInterval(secondMs);
        m_station->load(nullptr);
        return *m_station;
    }
    void scan(int finger) { m_station->sampleAcquired(sample(finger)); }
    void poorScan()
    {
        readers::RawSample poor;
        poor.poorReason = QStringLiteral("finger moved too fast");
        m_station->sampleAcquired(poor);
    }
    void fail(int times)
    {
        for (int i = 0; i < times; ++i)
            scan(kStrangerFinger);
    }
    int keyRows() { return count(QStringLiteral("GENERATE")); }

    std::unique_ptr<StationController> m_station;
};

TEST_P(FailedTouchPauseTest, FifthFailureInARowPausesWithACountdownThenTouchesWorkAgain)
{
    // Long seconds first, so the pause cannot end while it is being looked at.
    StationController& station = start(60000);
    fail(2);
    poorScan(); // a poor scan is no attempt: neither counted nor a reset
    poorScan();
    fail(2);
    EXPECT_FALSE(station.failedTouchPause().paused());
    EXPECT_EQ(station.eventText(), StationController::kFailed);

    fail(1);
    ASSERT_TRUE(station.failedTouchPause().paused());
    EXPECT_EQ(station.eventText(), QStringLiteral("Terlalu banyak percobaan gagal, tunggu 30 detik"));
    EXPECT_EQ(station.eventColour(), StationController::kRed);

    // The enrolled finger gets nothing while the station pauses; Clear keeps the countdown.
    scan(kKnownFinger);
    EXPECT_EQ(station.userText(), QString());
    EXPECT_EQ(keyRows(), 0);
    station.clear();
    EXPECT_EQ(station.eventText(), StationController::kPausedAfterFailures.arg(30));
    const QString statusBefore = station.statusText();
    station.fingerTouching();
    EXPECT_EQ(station.statusText(), statusBefore);

    // Every second left is shown, down to 1, and then the pause ends with Label3 cleared.
    QSignalSpy shown(&station.failedTouchPause(), &FailedTouchPause::countdown);
    station.failedTouchPause().countdownTimer().setInterval(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !station.failedTouchPause().paused(); }, 5000));
    ASSERT_EQ(shown.size(), 29);
    EXPECT_EQ(shown.first().at(0).toInt(), 29);
    EXPECT_EQ(shown.last().at(0).toInt(), 1);
    EXPECT_EQ(station.eventText(), QString());

    scan(kKnownFinger);
    EXPECT_EQ(station.userText(), QStringLiteral("BUDI"));
    EXPECT_EQ(keyRows(), 1);
}

TEST_P(FailedTouchPauseTest, SuccessStartsTheCountAgainAndAPauseCountsAfresh)
{
    StationController& station = start(1);
    fail(4);
    scan(kKnownFinger);
    fail(4);
    EXPECT_FALSE(station.failedTouchPause().paused());
    fail(1);
    ASSERT_TRUE(station.failedTouchPause().paused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !station.failedTouchPause().paused(); }, 5000));

    // The failures before the pause are spent: four more do not pause again.
    fail(4);
    EXPECT_FALSE(station.failedTouchPause().paused());
    EXPECT_EQ(station.eventText(), StationController::kFailed);
}

TEST_P(FailedTouchPauseTest, SettingsSizeOrSwitchOffThePause)
{
    struct Case {
        const char* maxFailedTouches; // nullptr: not set
        const char* pauseSeconds;
        int failuresToPause; // 0: never pauses
        int seconds;
    };
    const Case cases[] = {
        {nullptr, nullptr, 5, 30}, {"2", "7", 2, 7}, {"0", "30", 0, 0}, {"5", "0", 0, 0}, {"x", "-3", 5, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.maxFailedTouches ? c.maxFailedTouches : "-") + " / " +
                     (c.pauseSeconds ? c.pauseSeconds : "-"));
        if (c.maxFailedTouches) {
            settings::setOption(QStringLiteral("MaxFailedTouches"), QString::fromLatin1(c.maxFailedTouches));
            settings::setOption(QStringLiteral("FailedTouchPause"), QString::fromLatin1(c.pauseSeconds));
        }
        StationController& station = start(60000);
        const int attempts = c.failuresToPause ? c.failuresToPause : 6;
        for (int i = 1; i <= attempts; ++i) {
            scan(kStrangerFinger);
            EXPECT_EQ(station.failedTouchPause().paused(), i == c.failuresToPause) << "attempt " << i;
        }
        if (c.failuresToPause)
            EXPECT_EQ(station.eventText(), StationController::kPausedAfterFailures.arg(c.seconds));
        else
            EXPECT_EQ(station.eventText(), StationController::kFailed);
    }
}

GP_DATABASE_TEST_SUITE(FailedTouchPauseTest);

} // namespace
} // namespace gp::test
