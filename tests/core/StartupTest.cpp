// Start-up in order: parameter file, setup, settings, connection, work tables, station; and
// the one handler that reports what the station screen raises.
#include "core/Startup.h"
#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/FinanceSchema.h"
#include "core/db/Query.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/ProtectedPassword.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>

#include <functional>
#include <gtest/gtest.h>

namespace gp::test {
namespace {

using ui::MessageBox;

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start-up works through globals, so each test begins and ends with a reset. gAppName is
        // set after it, as the reset would otherwise undo the assignment.
        resetGlobals();
        gAppName = QStringLiteral("CABANG-01"); // the store completeSettings() writes
        QFile file(m_settings.filePath(QStringLiteral("PARAMCAB.TXT")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The CRLF ending and the second line are there on purpose: neither may find its way into
        // the application name.
        file.write("CABANG-01\r\nsecond line is never read\r\n");
        m_edition.parameterFile = file.fileName();
        // The database is made here, before start-up, because mdlMAIN() is expected to connect to
        // an existing one and not to create it.
        db::createSqliteDatabase(m_settings.filePath(QStringLiteral("db")), QStringLiteral("BRANCH"));
        // The finance applications' tables exist before a station is installed.
        withBranchDatabase([](const QSqlDatabase& db) { db::createFinanceSchema(db); });
        // By default setup just counts its call and writes nothing, which is the same as a user
        // closing it unfinished. Tests that need a completed setup replace this hook or call
        // completeSettings() first.
        m_edition.showSetup = [this] { ++m_setupShown; };
        m_edition.showMessage = [](const QString& title, const QString& text, core::MessageIcon icon) {
            // Start-up speaks in core::MessageIcon, while the captured boxes carry ui icons.
            // Whatever is neither Critical nor Information becomes None, which is what the tests
            // for plain messages look for.
            const MessageBox::Icon shown = icon == core::MessageIcon::Critical      ? MessageBox::Icon::Critical
                                           : icon == core::MessageIcon::Information ? MessageBox::Icon::Information
                                                                                    : MessageBox::Icon::None;
            MessageBox::show(nullptr, title, text, shown);
        };
        // This stands in for the station screen. The tables are looked up inside the hook, since
        // the question is whether they exist at the moment the station would appear, not after
        // mdlMAIN() has returned.
        m_edition.showStation = [this](const settings::StationSettings& settings) {
            m_shown = settings;
            ++m_stationShown;
            m_tablesAtStation =
                mdlFIELD::tableExists(QStringLiteral("GENERATE")) && mdlFIELD::tableExists(QStringLiteral("DAFTARAO"));
        };
    }
    void TearDown() override
    {
        // The false argument keeps Qt from opening the connection just to close it, which matters
        // in tests where start-up ended before connecting.
        QSqlDatabase::database(db::sharedConnectionName(), false).close();
        resetGlobals();
    }
    // Fills in what mdlMAIN() needs to skip setup. DBAR2 and DBAR3 are written for both editions,
    // so a test can show that the edition, not the stored values, decides whether they are read.
    // The semicolon in the password shows that it comes back whole.
    void completeSettings(const QString& server)
    {
        pfiPARM& parm = pfiPARM::instance();
        parm.setRParm(QStringLiteral("SERVER"), server);
        parm.setRParm(QStringLiteral("DBAR1"), QStringLiteral("BRANCH"));
        parm.setRParm(QStringLiteral("DBAR2"), QStringLiteral("BRANCH2"));
        parm.setRParm(QStringLiteral("DBAR3"), QStringLiteral("BRANCH3"));
        parm.setRParm(QStringLiteral("UID"), QStringLiteral("station"));
        parm.setRParm(QStringLiteral("PWD"), settings::protectPassword(QStringLiteral("s3cret;x")));
        parm.setRParm(QStringLiteral("COMPLETE"), QStringLiteral("1"));
    }
    // Runs `work` on the branch database over a connection of its own.
    void withBranchDatabase(const std::function<void(const QSqlDatabase&)>& work)
    {
        {
            // The inner block destroys this handle before removeDatabase(), since Qt warns and
            // leaves other copies unusable if a connection is removed while still referenced. An
            // exception from work skips the close and the removal.
            const QSqlDatabase db =
                db::openDatabase(QStringLiteral("startup-test"), sqliteServer(), QStringLiteral("BRANCH"), {}, {});
            work(db);
        }
        QSqlDatabase::database(QStringLiteral("startup-test"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("startup-test"));
    }
    QString sqliteServer() const { return QStringLiteral("SQLITE:") + m_settings.filePath(QStringLiteral("db")); }

    TempSettings m_settings{QStringLiteral("CABANG-01")};
    MessageCapture m_boxes;
    core::Edition m_edition;
    int m_setupShown = 0;
    int m_stationShown = 0;
    bool m_tablesAtStation = false;
    settings::StationSettings m_shown; // what start-up gave the station screen
};

TEST_F(StartupTest, MissingParameterFileEndsAtOnce)
{
    // Nothing may run without the parameter file: one box, a non-zero result, and neither setup
    // nor station.
    m_edition.parameterFile = m_settings.filePath(QStringLiteral("NOWHERE.TXT"));
    EXPECT_NE(core::mdlMAIN(m_edition), 0);
    ASSERT_EQ(m_boxes.shown().size(), 1);
    EXPECT_EQ(m_boxes.last().text, core::kMissingParameterFile);
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("Vantora"));
    EXPECT_EQ(m_boxes.last().icon, MessageBox::Icon::Information);
    EXPECT_EQ(m_setupShown + m_stationShown, 0);
}

TEST_F(StartupTest, SetupLeftIncompleteRefusesToRun)
{
    EXPECT_NE(core::mdlMAIN(m_edition), 0);
    // The value would differ if start-up had kept the trailing carriage return or taken in the
    // second line.
    EXPECT_EQ(gAppName, QStringLiteral("CABANG-01"));
    // Setup is offered once and not repeated until it is complete; after that single chance
    // start-up reports and gives up.
    EXPECT_EQ(m_setupShown, 1);
    EXPECT_EQ(m_stationShown, 0);
    ASSERT_EQ(m_boxes.shown().size(), 1);
    EXPECT_EQ(m_boxes.last().text, core::kNotSetUp);
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("APP Error"));
    EXPECT_EQ(m_boxes.last().icon, MessageBox::Icon::None);
}

TEST_F(StartupTest, SetupCompletedOnScreenGoesOnToTheStation)
{
    // The settings are written while mdlMAIN() is already running, so this passes only if start-up
    // reads them again after setup closes.
    m_edition.showSetup = [this] {
        ++m_setupShown;
        completeSettings(sqliteServer());
    };
    EXPECT_EQ(core::mdlMAIN(m_edition), 0);
    EXPECT_EQ(m_setupShown, 1);
    EXPECT_EQ(m_stationShown, 1);
    EXPECT_TRUE(m_boxes.shown().isEmpty()) << m_boxes.texts().join(u'|').toStdString();
}

TEST_F(StartupTest, CompleteSettingsSkipSetupConnectAndCreateWorkTables)
{
    completeSettings(sqliteServer());
    EXPECT_EQ(core::mdlMAIN(m_edition), 0);
    EXPECT_EQ(m_setupShown, 0);
    EXPECT_EQ(m_stationShown, 1);
    EXPECT_TRUE(m_tablesAtStation);
    EXPECT_TRUE(mdlFIELD::columnExists(gConn(), QStringLiteral("GENERATE"), QStringLiteral("password")));
    EXPECT_EQ(m_shown.database, QStringLiteral("BRANCH"));
    // value_or() lets an unset optional and an empty string pass alike; either means that the
    // stored BRANCH2 was not taken over.
    EXPECT_EQ(m_shown.database2.value_or(QString()),
              QString()); // only the three-database edition reads DBAR2 and DBAR3
    EXPECT_EQ(m_shown.user, QStringLiteral("station"));
    // The store holds the protected form, so equality here shows that start-up has turned it back
    // into plain text for the station.
    EXPECT_EQ(m_shown.password, QStringLiteral("s3cret;x"));
}

TEST_F(StartupTest, ThreeDatabaseEditionReadsAllAndCreatesNoTables)
{
    completeSettings(sqliteServer());
    m_edition.threeDatabases = true;
    EXPECT_EQ(core::mdlMAIN(m_edition), 0);
    EXPECT_EQ(m_shown.database2.value_or(QString()), QStringLiteral("BRANCH2"));
    EXPECT_EQ(m_shown.database3.value_or(QString()), QStringLiteral("BRANCH3"));
    // False is also the starting value, but the database names above come from the same hook, so
    // the hook did run and found the work tables absent.
    EXPECT_FALSE(m_tablesAtStation);
}

TEST_F(StartupTest, FailedConnectionIsReportedThenTheNextStatementEndsStartup)
{
    // A folder that cannot hold the file, and a mistyped database name: neither starts a station.
    for (const bool mistypedName : {false, true}) {
        SCOPED_TRACE(mistypedName ? "mistyped name" : "bad folder");
        // m_boxes goes on collecting through both rounds. Remembering the count lets mid(before)
        // pick out the boxes of this round.
        const qsizetype before = m_boxes.shown().size();
        m_stationShown = 0;
        if (mistypedName) {
            completeSettings(sqliteServer());
            // This has to follow completeSettings(), which writes the correct name to the same
            // key.
            pfiPARM::instance().setRParm(QStringLiteral("DBAR1"), QStringLiteral("BRANHC"));
        } else {
            // PARAMCAB.TXT is an ordinary file written in SetUp(), so no database can lie beneath
            // it, while it still serves as the parameter file.
            completeSettings(QStringLiteral("SQLITE:") + m_settings.filePath(QStringLiteral("PARAMCAB.TXT")));
        }
        EXPECT_NE(core::mdlMAIN(m_edition), 0);
        EXPECT_EQ(m_stationShown, 0);
        const QList<MessageBox::Shown> boxes = m_boxes.shown().mid(before);
        // Two boxes are expected: the first reports the connection, the second comes from the
        // handler when the next statement fails on it.
        ASSERT_EQ(boxes.size(), 2) << m_boxes.texts().join(u'|').toStdString();
        EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Proses Connection Data Base gagal !\r\n")));
        EXPECT_EQ(boxes[1].icon, MessageBox::Icon::None);
        EXPECT_EQ(boxes[1].title, QCoreApplication::applicationName()); // the default title
        QSqlDatabase::database(db::sharedConnectionName(), false).close();
    }
    // SQLite by default creates a missing file when it opens one. A mistyped name must not leave
    // an empty database behind that would look valid at the next start.
    EXPECT_FALSE(QFile::exists(m_settings.filePath(QStringLiteral("db/BRANHC.sqlite"))));
}

// A table another session holds locked is there: the station reports the unanswered test as a failed
// connection, names nothing missing and creates nothing. GENERATE is one of the station's own tables,
// TBLUSER a finance table, tested before the own ones are made.
TEST_F(StartupTest, TablesHeldLockedAreAFailedConnectionNotMissing)
{
    // The lock is held on the scratch connection while mdlMAIN() opens its own, so the two are
    // separate sessions and really collide.
    ScratchDatabase scratch(Backend::Postgres);
    if (!scratch.available()) {
        // Where the Postgres backend is required, its absence is a failure; elsewhere the test is
        // skipped.
        if (scratch.required())
            FAIL() << scratch.skipReason().toStdString();
        GTEST_SKIP() << scratch.skipReason().toStdString();
    }
    // Both groups of tables are created beforehand, so any report of a missing table would be
    // wrong.
    db::createFinanceSchema(scratch.db());
    mdlFIELD::createWorkTables(scratch.db());
    completeSettings(scratch.server());
    pfiPARM& parm = pfiPARM::instance();
    parm.setRParm(QStringLiteral("DBAR1"), scratch.databaseName());
    parm.setRParm(QStringLiteral("UID"), scratch.user());
    parm.setRParm(QStringLiteral("PWD"), settings::protectPassword(scratch.password()));
    // The timeout is essential: the lock is released by this same thread after mdlMAIN() returns,
    // so an unlimited wait would hang the test.
    settings::setOption(QStringLiteral("DatabaseTimeout"), QStringLiteral("300"));
    for (const char* table : {"GENERATE", "TBLUSER"}) {
        MessageCapture boxes;
        m_stationShown = 0;
        // A Postgres table lock lasts until its transaction ends. ACCESS EXCLUSIVE conflicts with
        // every other mode, so even a plain SELECT from start-up has to wait.
        db::execute(QStringLiteral("BEGIN"), {}, scratch.db());
        db::execute(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(QLatin1String(table)), {},
                    scratch.db());

        EXPECT_NE(core::mdlMAIN(m_edition), 0) << table;
        // The lock is released before the checks, because a failing ASSERT leaves the function at
        // once; the next round also needs a fresh transaction.
        scratch.db().rollback();
        EXPECT_EQ(m_stationShown, 0) << table;
        ASSERT_EQ(boxes.shown().size(), 1) << table << boxes.texts().join(u'|').toStdString();
        const QString text = boxes.last().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Proses Connection Data Base gagal !\r\n"))) << text.toStdString();
        // This text would show that start-up took the locked table for a missing one and tried to
        // create it; the next check rules out the wording used for missing tables.
        EXPECT_FALSE(text.contains(QStringLiteral("already exists"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("tidak ada"))) << text.toStdString();
        EXPECT_EQ(boxes.last().icon, MessageBox::Icon::Critical);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Error"));
        QSqlDatabase::database(db::sharedConnectionName(), false).close();
    }
}

TEST_F(StartupTest, OneHandlerReportsWhatTheStationRaises)
{
    completeSettings(sqliteServer());
    struct Case {
        int number;
        QString expected;
    };
    // With number 0 the exception's own text is shown; with 430 the fixed kRecompile text replaces
    // it, though the exception is the same.
    for (const Case& c : {Case{0, QStringLiteral("table HISGENERATE missing")}, Case{430, core::kRecompile}}) {
        MessageCapture boxes;
        // The throw passes through mdlMAIN(), which must catch it and turn it into a box and a
        // non-zero result; if it escaped, the test itself would fail.
        m_edition.showStation = [](const settings::StationSettings&) {
            throw db::DbError(QStringLiteral("table HISGENERATE missing"), QStringLiteral("SELECT"));
        };
        // c is captured by reference, which holds because the hook is called within this round and
        // is replaced in the next.
        m_edition.errorNumber = [&c](const std::exception&) { return c.number; };
        EXPECT_NE(core::mdlMAIN(m_edition), 0);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.last().text, c.expected);
        EXPECT_EQ(boxes.last().icon, MessageBox::Icon::None);
        EXPECT_EQ(boxes.last().title, QCoreApplication::applicationName());
        QSqlDatabase::database(db::sharedConnectionName(), false).close();
    }
}

TEST_F(StartupTest, MissingFinanceTableOrColumnIsNamedAndNoStationShows)
{
    completeSettings(sqliteServer());
    struct Case {
        const char* change;
        bool threeDatabases;
        const char* named; // empty: the station starts
    };
    // Each change is made on top of the ones before it; the three-database station needs no TBLAO.
    for (const Case& c :
         {Case{"DROP TABLE TBLAO", true, ""}, Case{"", false, "Tabel TBLAO tidak ada di database BRANCH"},
          Case{"ALTER TABLE TBLUSER DROP COLUMN kodefinger", true,
               "Kolom TBLUSER.kodefinger tidak ada di database BRANCH"}}) {
        SCOPED_TRACE(c.threeDatabases ? "gatepass-multi" : "gatepass");
        SCOPED_TRACE(c.change);
        // The previous round's connection is closed before a second one alters the schema, since
        // SQLite refuses a write while another connection holds a lock on the file.
        QSqlDatabase::database(db::sharedConnectionName(), false).close();
        if (const QString change = QString::fromLatin1(c.change); !change.isEmpty())
            withBranchDatabase([&change](const QSqlDatabase& db) { db::execute(change, {}, db); });
        MessageCapture boxes;
        m_stationShown = 0;
        m_edition.threeDatabases = c.threeDatabases;
        const int code = core::mdlMAIN(m_edition);
        if (QString::fromLatin1(c.named).isEmpty()) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(m_stationShown, 1);
            EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
            continue;
        }
        EXPECT_NE(code, 0);
        EXPECT_EQ(m_stationShown, 0);
        ASSERT_EQ(boxes.shown().size(), 1) << boxes.texts().join(u'|').toStdString();
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("Proses Connection Data Base gagal !\r\n") + QString::fromLatin1(c.named));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Error"));
        EXPECT_EQ(boxes.last().icon, MessageBox::Icon::Critical);
        // The finance tables have to be tested before any work table is made. The successful first
        // round does not spoil this check, because the three-database edition creates none.
        EXPECT_FALSE(mdlFIELD::tableExists(QStringLiteral("GENERATE"))) << "no work table in such a database";
    }
}

} // namespace
} // namespace gp::test
