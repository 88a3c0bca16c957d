// The load run's checker on a real PostgreSQL database with the run's row audit: journals that
// match what was committed are clean, and every planted fault is counted under its own kind.
#include "tools/load/LoadCheck.h"
#include "tools/load/Journal.h"
#include "tools/load/LoadDatabase.h"

#include "core/db/Query.h"
#include "station/Housekeeping.h"
#include "tests/support/DatabaseFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace gp::test {
namespace {

using load::Journal;
using load::LoadCheck;
using load::TouchRecord;

class LoadCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scratch = std::make_unique<ScratchDatabase>(Backend::Postgres);
        if (!m_scratch->available()) {
            if (m_scratch->required())
                FAIL() << m_scratch->skipReason().toStdString();
            GTEST_SKIP() << m_scratch->skipReason().toStdString();
        }
        m_database =
            std::make_unique<load::LoadDatabase>(m_scratch->server(), m_scratch->databaseName(), m_scratch->user());
        m_database->create(load::LoadPeople(1, 0));
    }
    void TearDown() override
    {
        m_database.reset();
        m_scratch.reset();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { db::execute(sql, params, m_database->db()); }
    void addKeyRow(const QString& user, const QString& key)
    {
        exec(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, TGL_IN) VALUES (?, ?, LOCALTIMESTAMP(0))"),
             {user, key});
    }
    QString journalPath(const QString& name) const { return m_run.filePath(name + QStringLiteral(".tsv")); }
    // A touch taken by the reader `waited` ms before the window took it.
    static TouchRecord touch(qint64 at, const QString& user, const QString& key, const QString& event = QString(),
                             qint64 waited = 0)
    {
        return {at, at + 30, user, key.isEmpty() ? QString() : user, key, event, !event.isEmpty(), at - waited};
    }
    // The driver's events: the server stopped and back, the link silent and back.
    void faults(qint64 stop, qint64 back, qint64 silent, qint64 speaks)
    {
        QFile file(journalPath(QStringLiteral("server")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("E\t%1\tserver-stop\t\nE\t%2\tserver-start\t\n"
                                  "E\t%3\tlink-silent\t\nE\t%4\tlink-back\t\n")
                       .arg(stop)
                       .arg(back)
                       .arg(silent)
                       .arg(speaks)
                       .toUtf8());
    }
    int check(LoadCheck& checker)
    {
        QString text;
        QTextStream out(&text);
        const int violations = checker.report(out);
        out.flush();
        m_report = text.toStdString();
        return violations;
    }

    std::unique_ptr<ScratchDatabase> m_scratch;
    std::unique_ptr<load::LoadDatabase> m_database;
    QTemporaryDir m_run;
    std::string m_report;
    const qint64 m_t0 = Journal::now();
};

const char* const kKinds[] = {
    "key shown but not stored",
    "touches that froze the window for more than 6 s",
    "keys for touches that waited more than 3 s",
    "moments the window was frozen for more than 6 s",
    "users with more than one pending row",
    "new key written into a row of an earlier day",
    "stations whose load failed",
    "stations that stopped before the end of the run",
    "history copies beyond one per row",
    "rows removed from GENERATE without a history copy",
    "rows of yesterday left in GENERATE after load",
    "stations not showing the failure within 1 s",
    "stations without a stored key within 30 s of the return",
    "stations not showing a silent link within 6 s",
    "stations without a stored key within 30 s of the link's return",
};

TEST_F(LoadCheckTest, RunThatMatchesTheDatabaseIsClean)
{
    addKeyRow(QStringLiteral("ST01U1"), QStringLiteral("aa111AAAAA"));
    m_database->addRowsOfYesterday(3);
    EXPECT_EQ(station::appHISGENERATE(m_database->db()), 3);
    {
        Journal journal(journalPath(QStringLiteral("station-01")));
        journal.event(QStringLiteral("load-end"));
        journal.touch(touch(m_t0, QStringLiteral("ST01U1"), QStringLiteral("aa111AAAAA")));
        journal.touch(touch(m_t0 + 2000, QStringLiteral("ST01U1"), QString(), QStringLiteral("Koneksi terputus")));
        journal.touch(touch(m_t0 + 6000, QStringLiteral("ST01U1"), QStringLiteral("aa111AAAAA")));
        // The link goes silent: the first touch waits its bound, says so, and the keys come back after.
        journal.touch(touch(m_t0 + 8000, QStringLiteral("ST01U1"), QString(), QStringLiteral("Koneksi terputus")));
        journal.event(QStringLiteral("freeze"), QStringLiteral("5500"));
        journal.touch(touch(m_t0 + 13600, QStringLiteral("ST01U1"), QString(), QStringLiteral("Koneksi terputus")));
        journal.touch(touch(m_t0 + 16000, QStringLiteral("ST01U1"), QStringLiteral("aa111AAAAA")));
        // Waited for the window, and got no key.
        journal.touch(touch(m_t0 + 17000, QStringLiteral("ST01U1"), QString(), QStringLiteral("terlalu lama"), 4000));
        journal.event(QStringLiteral("end"));
    }
    faults(m_t0 + 1000, m_t0 + 5000, m_t0 + 8000, m_t0 + 15000);

    LoadCheck checker(m_database->db(), m_run.path(), false);
    EXPECT_EQ(check(checker), 0) << m_report;
    for (const char* kind : kKinds)
        EXPECT_EQ(checker.found(QString::fromLatin1(kind)), 0) << kind;
    EXPECT_FALSE(checker.harnessFailed());
}

TEST_F(LoadCheckTest, EachFaultCountsUnderItsKind)
{
    addKeyRow(QStringLiteral("ST01U1"), QStringLiteral("aa111AAAAA"));
    // A key reused in a row of yesterday keeps that row's day.
    exec(QStringLiteral("UPDATE GENERATE SET TGL_IN = TGL_IN - INTERVAL '1 day' WHERE USERID = 'ST01U1'"));
    exec(QStringLiteral("UPDATE GENERATE SET MYKEY = 'cc333CCCCC' WHERE USERID = 'ST01U1'"));
    addKeyRow(QStringLiteral("ST01U2"), QStringLiteral("dd444DDDDD"));
    addKeyRow(QStringLiteral("ST01U2"), QStringLiteral("ee555EEEEE"));
    // OLD001 copied twice, OLD002 deleted without a copy, OLD003 left behind.
    m_database->addRowsOfYesterday(3);
    for (int copy = 0; copy < 2; ++copy)
        exec(QStringLiteral("INSERT INTO HISGENERATE (USERID, MYKEY, STATUS, TGL_IN) "
                            "SELECT USERID, MYKEY, STATUS, TGL_IN FROM GENERATE WHERE USERID = 'OLD001'"));
    exec(QStringLiteral("DELETE FROM GENERATE WHERE USERID IN ('OLD001', 'OLD002')"));
    {
        // Shows a key never written; after the stop nothing on its result line; a stored key again after.
        Journal journal(journalPath(QStringLiteral("station-01")));
        journal.event(QStringLiteral("load-end"));
        journal.touch(touch(m_t0, QStringLiteral("ST01U1"), QStringLiteral("bb222BBBBB")));
        journal.touch(touch(m_t0 + 2000, QStringLiteral("ST01U1"), QString()));
        journal.touch(touch(m_t0 + 6000, QStringLiteral("ST01U2"), QStringLiteral("dd444DDDDD")));
        // Frozen for 7 s; silent link: nothing on its result line, and no key after it.
        journal.event(QStringLiteral("freeze"), QStringLiteral("7000"));
        journal.touch(touch(m_t0 + 41000, QStringLiteral("ST01U1"), QString()));
        journal.event(QStringLiteral("end"));
    }
    {
        // Its load failed; it shows the failure but issues nothing within 30 s of the server's return.
        Journal journal(journalPath(QStringLiteral("station-02")));
        journal.event(QStringLiteral("end"));
        journal.touch(touch(m_t0 + 2000, QStringLiteral("ST01U1"), QString(), QStringLiteral("Koneksi terputus")));
        journal.touch(touch(m_t0 + 6000, QStringLiteral("ST01U1"), QString()));
        journal.touch(touch(m_t0 + 45000, QStringLiteral("ST01U1"), QStringLiteral("aa111AAAAA")));
    }
    {
        // Stops before the run's end, after one touch that waited 7 s.
        Journal journal(journalPath(QStringLiteral("station-03")));
        journal.event(QStringLiteral("load-end"));
        journal.touch({m_t0 - 8000, m_t0 - 1000, QStringLiteral("ST01U2"), QStringLiteral("ST01U2"),
                       QStringLiteral("dd444DDDDD"), QString(), false, m_t0 - 8000});
        journal.touch(touch(m_t0 + 2000, QStringLiteral("ST01U2"), QString(), QStringLiteral("Koneksi terputus")));
        journal.touch(touch(m_t0 + 6000, QStringLiteral("ST01U2"), QStringLiteral("dd444DDDDD")));
        // A key for a touch that waited 4 s for the window.
        journal.touch(touch(m_t0 + 45000, QStringLiteral("ST01U2"), QStringLiteral("dd444DDDDD"), QString(), 4000));
    }
    faults(m_t0 + 1000, m_t0 + 5000, m_t0 + 40000, m_t0 + 44000);

    LoadCheck checker(m_database->db(), m_run.path(), false);
    EXPECT_EQ(check(checker), int(std::size(kKinds))) << m_report;
    for (const char* kind : kKinds)
        EXPECT_EQ(checker.found(QString::fromLatin1(kind)), 1) << kind << "\n" << m_report;
}

} // namespace
} // namespace gp::test
