// The log: one line per event with time, station, program and user; Qt's warnings join it; the file
// is rotated before it grows past its limit.
#include "util/Log.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace gp::test {
namespace {

// A file that cannot be opened reads as empty, so the line count in the test fails and shows it.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

// The log is global state, so each test points it at its own temporary folder and puts it back
// afterwards.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before install, so that logging never starts in the user's real folder.
        log::setFolder(m_dir.path());
        log::install(QStringLiteral("gatepass-test"));
        log::setStation(QStringLiteral("CABANG-01"));
    }
    void TearDown() override
    {
        // Logging ends while the folder still exists; m_dir removes it only when the fixture is
        // destroyed, after TearDown.
        log::stop();
        log::setStation(QString());
        log::setFolder(QString());
    }
    QTemporaryDir m_dir;
};

TEST_F(LogTest, EventsAndWarningsAreLinesWithStationAndUser)
{
    log::event(QStringLiteral("key issued"), QStringLiteral("BUDI"));
    // Goes through Qt's message handling, not the log's own functions. Its line break must come
    // out as " | " to keep the event on one line.
    qWarning().noquote() << "gatepass: identification ended by a database failure:\nrelation \"tbluser\"";
    log::event(QStringLiteral("database connection back"));
    log::failure(QStringLiteral("database: relation \"tbluser\" does not exist"));

    const QStringList lines = readAll(log::filePath()).split(u'\n', Qt::SkipEmptyParts);
    // Guards the indexing below; an unreplaced line break would make five lines.
    ASSERT_EQ(lines.size(), 4) << readAll(log::filePath()).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" CABANG-01 gatepass-test@"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("event user=BUDI: key issued"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("warning: gatepass: identification ended by a database failure: | "
                                                 "relation \"tbluser\"")))
        << lines[1].toStdString();
    // Without a user the "user=" part is left out altogether.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("event: database connection back")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("error: database: relation \"tbluser\" does not exist")));
#ifndef Q_OS_WIN
    // On Windows the folder's access list keeps the file the user's; Qt's permission bits say nothing of it.
    EXPECT_EQ(QFile(log::filePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
#endif
}

TEST_F(LogTest, RotatesKeepingThreeOldFiles)
{
    // 2400 lines of 2000 characters make 4.8 million, more than four files of 1 MiB, so a fourth
    // old file would appear if the oldest were not dropped.
    const QString line(2000, u'x');
    for (int i = 0; i < 4 * 600; ++i)
        log::event(line);
    for (const char* suffix : {"", ".1", ".2", ".3"})
        EXPECT_TRUE(QFile::exists(log::filePath() + QLatin1String(suffix))) << suffix;
    EXPECT_FALSE(QFile::exists(log::filePath() + QStringLiteral(".4")));
    // The 4096 bytes of slack are more than one of these lines takes.
    EXPECT_LT(QFile(log::filePath() + QStringLiteral(".1")).size(), 1024 * 1024 + 4096);
}

// A plain TEST, because the LogTest fixture would install the log. When those tests ran earlier in
// the same process, this one relies on their stop().
TEST(LogOff, NothingIsWrittenBeforeInstall)
{
    QTemporaryDir dir;
    log::setFolder(dir.path());
    log::event(QStringLiteral("not written"));
    EXPECT_FALSE(QFile::exists(log::filePath()));
    log::setFolder(QString());
}

} // namespace
} // namespace gp::test
