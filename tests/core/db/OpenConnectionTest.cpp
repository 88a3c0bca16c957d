#include "core/db/Connection.h"
#include "core/db/Query.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"

#include "tests/support/LoopbackPort.h"
#include <QElapsedTimer>
#include <QFile>

#include <QSqlDriver>
#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h names its MessageBoxW so; the test means the station's own.
#undef MessageBox
#endif

using namespace gp;

namespace {

const QString kFailure = QStringLiteral("Proses Connection Data Base gagal !\r\n");

struct Configured {
    test::TempSettings settings;
    test::MessageCapture boxes;
    settings::StationSettings stored;
    Configured(const QString& server, const QString& database, const QString& user, const QString& password)
    {
        stored.server = server;
        stored.database = database;
        stored.user = user;
        stored.password = password;
    }
    ~Configured()
    {
        QSqlDatabase::database(db::kSharedConnectionName, false).close();
        QSqlDatabase::removeDatabase(db::kSharedConnectionName);
    }
};

void expectFailureBox(const test::MessageCapture& boxes)
{
    ASSERT_EQ(boxes.shown().size(), 1);
    const auto box = boxes.last();
    EXPECT_EQ(box.title, QStringLiteral("Error"));
    EXPECT_EQ(box.icon, ui::MessageBox::Icon::Critical);
    EXPECT_EQ(box.buttons, ui::MessageBox::Buttons::Ok);
    EXPECT_TRUE(box.text.startsWith(kFailure)) << box.text.toStdString();
    EXPECT_GT(box.text.size(), kFailure.size()) << "the driver's description follows";
}

} // namespace

// A mistyped folder or database name must not start an empty station: opening creates nothing,
// and the failure is the usual connection message.
TEST(OpenConnection, SqliteOpensOnlyADatabaseThatExists)
{
    test::TempSettings temp;
    const QString folder = temp.filePath("data/sub");
    {
        Configured c("sqlite:" + folder, "VANTORA_AR", "sa", "ignored");
        EXPECT_FALSE(test::openConnectionShowingFailure(c.stored));
        expectFailureBox(c.boxes);
        EXPECT_TRUE(c.boxes.last().text.contains("VANTORA_AR.sqlite")) << c.boxes.last().text.toStdString();
        EXPECT_FALSE(gConn().isOpen());
        EXPECT_THROW(db::execute("CREATE TABLE T (a INTEGER)"), db::DbError);
        EXPECT_FALSE(QFile::exists(temp.filePath("data"))) << "neither the folder nor the file is created";
    }
    EXPECT_EQ(db::createSqliteDatabase(folder, "VANTORA_AR"), folder + "/VANTORA_AR.sqlite");
    {
        Configured c("sqlite:" + folder, "VANTORA_AR", "sa", "ignored");
        EXPECT_TRUE(test::openConnectionShowingFailure(c.stored));
        EXPECT_TRUE(c.boxes.shown().isEmpty());
        EXPECT_EQ(gConn().driverName(), QStringLiteral("QSQLITE"));
        db::execute("CREATE TABLE T (a INTEGER)");
        db::execute("INSERT INTO T (a) VALUES (7)");
        EXPECT_TRUE(mdlCONNECTION::connectString().startsWith("Provider=SQLOLEDB.1;"));
    }
    // Creating again keeps what the database holds.
    db::createSqliteDatabase(folder, "VANTORA_AR");
    {
        Configured c("SQLITE:" + folder, "VANTORA_AR", "", "");
        EXPECT_TRUE(test::openConnectionShowingFailure(c.stored));
        EXPECT_EQ(db::scalar("SELECT a FROM T").toInt(), 7);
    }
    {
        Configured c("SQLITE:" + folder, "VANTORA_AX", "", "");
        EXPECT_FALSE(test::openConnectionShowingFailure(c.stored));
        expectFailureBox(c.boxes);
        EXPECT_FALSE(QFile::exists(folder + "/VANTORA_AX.sqlite"));
    }
}

TEST(OpenConnection, BadSqliteNameReportsAndLeavesTheConnectionClosed)
{
    test::TempSettings temp;
    Configured c("SQLITE:" + temp.folder(), "../escape", "", "");
    EXPECT_FALSE(test::openConnectionShowingFailure(c.stored));
    expectFailureBox(c.boxes);
    EXPECT_FALSE(gConn().isOpen());
    EXPECT_THROW(db::execute("SELECT 1"), db::DbError) << "the next statement fails at its caller";
}

TEST(OpenConnection, PostgresByServerValue)
{
    test::ScratchDatabase scratch(test::Backend::Postgres);
    if (!scratch.available()) {
        if (scratch.required())
            FAIL() << scratch.skipReason().toStdString();
        GTEST_SKIP() << scratch.skipReason().toStdString();
    }
    {
        Configured c(scratch.server(), scratch.databaseName(), scratch.user(), "");
        EXPECT_TRUE(test::openConnectionShowingFailure(c.stored));
        EXPECT_TRUE(c.boxes.shown().isEmpty());
        EXPECT_EQ(gConn().driverName(), QStringLiteral("QPSQL"));
        EXPECT_EQ(db::scalar("SELECT current_database()").toString(), scratch.databaseName());
    }
    {
        Configured c(scratch.server(), "no_such_database", scratch.user(), "");
        EXPECT_FALSE(test::openConnectionShowingFailure(c.stored));
        expectFailureBox(c.boxes);
        EXPECT_TRUE(c.boxes.last().text.contains("no_such_database")) << c.boxes.last().text.toStdString();
        EXPECT_FALSE(gConn().isOpen());
    }
}

#ifndef Q_OS_WIN
// FreeTDS is the Linux build's SQL Server driver.
TEST(OpenConnection, FreeTdsReportsTheNetworkErrorWhenNoServerListens)
{
    const int port = test::freeLoopbackPort();

    test::TempSettings temp;
    // FreeTDS's own trace shows where it really connected.
    const QString trace = temp.filePath("tds.log");
    qputenv("TDSDUMP", QFile::encodeName(trace));
    // The password tries to smuggle in another server; it must stay a password.
    Configured c(QStringLiteral("127.0.0.1,%1").arg(port), "VANTORA_AR", "sa", "x;SERVER=10.255.255.1;PORT=1");
    EXPECT_EQ(settings::odbcDriverName(), QStringLiteral("FreeTDS"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(test::openConnectionShowingFailure(c.stored));
    expectFailureBox(c.boxes);
    const QString text = c.boxes.last().text;
    EXPECT_FALSE(text.contains("not found", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains("Can't open lib", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains("FreeTDS")) << text.toStdString();
    EXPECT_LT(timer.elapsed(), 10000) << "refused at once, not after a timeout on another host";
    EXPECT_EQ(gConn().driverName(), QStringLiteral("QODBC"));
    EXPECT_FALSE(gConn().isOpen());

    qunsetenv("TDSDUMP");
    QFile log(trace);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "FreeTDS wrote no trace";
    const QByteArray dump = log.readAll();
    EXPECT_TRUE(dump.contains(QStringLiteral("Connecting to 127.0.0.1 port %1").arg(port).toLatin1()));
    EXPECT_TRUE(dump.contains("Connection refused"));
    EXPECT_FALSE(dump.contains("10.255.255.1"));
}
#endif

#ifdef Q_OS_WIN
// Under Wine, Wine's ODBC driver manager hands the calls on to the host's unixODBC, where FreeTDS is registered:
// the Windows build's connection string then reaches a real SQL Server driver.
TEST(OpenConnection, UnderWineTheHostsFreeTdsReportsTheNetworkError)
{
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr)
        GTEST_SKIP() << "not under Wine: FreeTDS is no driver of this machine";
    const int port = test::freeLoopbackPort();
    // The password tries to smuggle in another server; braced, it stays a password. (unixODBC does not read "}}"
    // as the ODBC grammar says, so a password with "}" could do it under Wine, unlike on Windows.)
    Configured c(QStringLiteral("127.0.0.1,%1").arg(port), "VANTORA_AR", "sa", "x;SERVER=10.255.255.1;PORT=1");
    settings::setOption(QStringLiteral("OdbcDriver"), QStringLiteral("FreeTDS"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(test::openConnectionShowingFailure(c.stored));
    expectFailureBox(c.boxes);
    const QString text = c.boxes.last().text;
    EXPECT_FALSE(text.contains("Can't open lib", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains("FreeTDS")) << text.toStdString();
    EXPECT_LT(timer.elapsed(), 10000) << "refused at once, not after a timeout on another host";
    EXPECT_EQ(gConn().driverName(), QStringLiteral("QODBC"));
    EXPECT_FALSE(gConn().isOpen());

    // FreeTDS takes TDSDUMP from the environment the Wine run started with (CTest sets it), as a host path; the
    // program reads it through Wine's Z: drive.
    const QString trace = qEnvironmentVariable("TDSDUMP");
    if (trace.isEmpty())
        return;
    QFile log(trace);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "FreeTDS wrote no trace";
    const QByteArray dump = log.readAll();
    EXPECT_TRUE(dump.contains(QStringLiteral("Connecting to 127.0.0.1 port %1").arg(port).toLatin1()));
    EXPECT_FALSE(dump.contains("10.255.255.1"));
}
#endif
