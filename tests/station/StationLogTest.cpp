// What a touch leaves in the log: who got a key and who failed, never the key or the stored password.
#include "StationFixture.h"

#include "station/StationController.h"
#include "util/Log.h"

#include <QFile>
#include <QTemporaryDir>

namespace gp::test {
namespace {

// Sends one known and one unknown finger through a station controller without a window, then reads
// the log file back and searches it for the two outcomes, the issued key and the stored password.
class StationLogTest : public StationTest
{
};

TEST_P(StationLogTest, KeyIssuedAndFailedTouchAreLoggedWithoutTheKey)
{
    QTemporaryDir logFolder;
    log::setFolder(logFolder.path());
    log::install(QStringLiteral("gatepass"));
    addUser(QStringLiteral("BUDI"), 4, 1, QStringLiteral("st0red-pw"));
    readers::installSimulatedReader();
    QString key;
    {
        station::StationController station;
        station.load(nullptr);
        station.sampleAcquired(sample(1));
        // Copied before the second touch, so the search below uses the key that was issued
        // whatever the failed touch leaves in the controller.
        key = station.keyText();
        station.sampleAcquired(sample(3));
        EXPECT_EQ(station.eventText(), station::StationController::kFailed);
    }
    log::stop();
    log::setFolder(QString());

    QFile file(logFolder.filePath(QStringLiteral("gatepass.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Every text contains the empty string, so without this stop a key that was never issued would
    // show up below as one written to the log.
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("user=BUDI: key issued"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("event: touch failed: not identified"))) << text.toStdString();
    EXPECT_FALSE(text.contains(key)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("st0red-pw")));
}

GP_DATABASE_TEST_SUITE(StationLogTest);

} // namespace
} // namespace gp::test
