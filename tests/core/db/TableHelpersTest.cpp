/*
 * Checks the table, field, date, cipher and transaction helpers by running real statements on a
 * test database, with branches where SQLite and PostgreSQL differ. A test builds the tables it
 * needs first: createFinanceSchema makes the TBL tables, createWorkTables makes GENERATE and
 * DAFTARAO. Rows go in through db::execute, which uses the fixture's connection unless another is
 * passed, and come back through the helper under test. Failures are expected as db::DbError, so a
 * false or empty result stays a real answer and not a failed query.
 */
#include "core/db/Dialect.h"
#include "core/db/FinanceSchema.h"
#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "core/db/SessionTimeouts.h"
#include "core/db/WriteTransaction.h"
#include "core/db/mdlFIELD.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/StoredTime.h"
#include "util/Ansi.h"
#include "util/Cipher.h"
#include "util/Log.h"

#include <QFile>
#include <QTemporaryDir>

#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

using namespace gp;
using namespace gp::mdlFIELD;

// Adds nothing to the base; it gives the TEST_P cases a suite name of their own, while db() and
// backend() come from test::DatabaseTest.
class TableHelpers : public test::DatabaseTest
{
};
GP_DATABASE_TEST_SUITE(TableHelpers);

TEST_P(TableHelpers, ExistsAndRows)
{
    EXPECT_FALSE(tableExists("TBLUSER"));
    EXPECT_FALSE(tableExists("NO_SUCH"));
    createFinanceSchema();
    EXPECT_TRUE(tableExists("TBLUSER"));
    EXPECT_TRUE(tableExists("tbluser")) << "names compare without case, as on SQL Server";
    EXPECT_FALSE(tableHasRows("TBLCABANG")) << "existing but empty";
    // tableExists answers false for text that is no table name, while tableHasRows raises, so a
    // false from the latter means an existing, empty table.
    EXPECT_FALSE(tableExists("TBLCABANG; DROP TABLE TBLUSER"));
    EXPECT_THROW(tableHasRows("TBLCABANG x"), db::DbError);

    db::execute("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES (?, ?)", {"01", "JAKARTA"});
    db::execute("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES (?, ?)", {"B'X", "O'Brien"});
    EXPECT_TRUE(tableHasRows("TBLCABANG"));
    EXPECT_TRUE(recordExists(db(), "TBLCABANG", "kdcab = ?", {"B'X"}));
    EXPECT_FALSE(recordExists(db(), "TBLCABANG", "kdcab = ?", {"' OR '1'='1"}));
    EXPECT_THROW(recordExists(db(), "TBLCABANG", "no_column = ?", {"x"}), db::DbError);
    EXPECT_THROW(tableHasRows("NO_SUCH"), db::DbError);
}

// Only the server's "no such table" makes a table missing: a table another session holds past
// the lock timeout is there, and creating it would fail. The log has the held table's failure, and
// nothing of the tables found missing, which is an answer and no failure.
TEST_P(TableHelpers, ATableHeldByAnotherSessionIsNoMissingTable)
{
    // The log goes to a folder of its own and is started before the first lookup, so a missing
    // table wrongly recorded as a failure would show in the count at the end.
    QTemporaryDir logFolder;
    log::setFolder(logFolder.path());
    log::install(QStringLiteral("gatepass-test"));
    EXPECT_FALSE(tableExists("GENERATE"));
    createWorkTables();
    db::applySessionTimeouts(db(), 300);
    const QString holderName = db().connectionName() + "_holder";
    {
        // The block ends the life of this QSqlDatabase before removeDatabase is called on its
        // name; otherwise Qt warns that the connection is still in use.
        QSqlDatabase holder = QSqlDatabase::cloneDatabase(db(), holderName);
        ASSERT_TRUE(holder.open());
        // SQLite locks the whole database rather than one table. On PostgreSQL, ACCESS EXCLUSIVE
        // conflicts with even the lock a plain SELECT takes.
        if (backend() == test::Backend::Sqlite) {
            db::execute("BEGIN EXCLUSIVE", {}, holder);
        } else {
            db::execute("BEGIN", {}, holder);
            db::execute("LOCK TABLE GENERATE IN ACCESS EXCLUSIVE MODE", {}, holder);
        }
        try {
            tableExists("GENERATE");
            ADD_FAILURE() << "a held table counted as present or missing";
        } catch (const db::DbError& e) {
            EXPECT_FALSE(e.description().isEmpty());
        }
        holder.rollback();
        holder.close();
    }
    QSqlDatabase::removeDatabase(holderName);
    EXPECT_TRUE(tableExists("GENERATE"));
    EXPECT_FALSE(tableExists("NO_SUCH_TABLE"));

    QFile file(log::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList failures = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    log::stop();
    log::setFolder(QString());
    // One line is expected: the held GENERATE adds it, and the lookups of missing tables add none.
    // The check waits until logging is stopped, because a failed ASSERT leaves the test at once.
    ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("error: database: "))) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("GENERATE"))) << failures[0].toStdString();
}

TEST_P(TableHelpers, FieldValuesAndEmptyValuesByType)
{
    createFinanceSchema();
    db::execute("INSERT INTO TBLUSER (namauser, password, level, share, kodecab, tanggal) VALUES (?, ?, ?, ?, ?, ?)",
                test::storedTimes({"BUDI", "pw", 2, true, QVariant(QMetaType::fromType<QString>()),
                                   QDateTime(QDate(2026, 12, 30), QTime(8, 15, 0))}));
    EXPECT_EQ(getFieldValue(db(), "TBLUSER", "namauser = ?", "password", {"BUDI"}).toString(), QStringLiteral("pw"));
    EXPECT_EQ(getFieldValue(db(), "TBLUSER", "namauser = ?", "level", {"BUDI"}).toInt(), 2);
    EXPECT_TRUE(getFieldValue(db(), "TBLUSER", "namauser = ?", "share", {"BUDI"}).toBool());
    EXPECT_EQ(db::dialectFor(db()).toDateTime(getFieldValue(db(), "TBLUSER", "namauser = ?", "tanggal", {"BUDI"})),
              QDateTime(QDate(2026, 12, 30), QTime(8, 15, 0)));
    // Null on an existing row, and no row at all, give the type's empty value.
    EXPECT_EQ(getFieldValue(db(), "TBLUSER", "namauser = ?", "kodecab", {"BUDI"}), QVariant(QString("")));
    struct Case {
        const char* column;
        QVariant empty;
    };
    // The empty value depends on the column: level, share and imgfinger give 0, the text columns
    // give an empty string, and the date gives the mask text __/__/____, so a caller can't take
    // the result for a QDateTime unchecked.
    const Case cases[] = {
        {"password", QString("")},          {"level", 0},     {"share", 0},
        {"tanggal", QString("__/__/____")}, {"imgfinger", 0}, {"kodefinger", QString("")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getFieldValue(db(), "TBLUSER", "namauser = ?", c.column, {"NOBODY"}), c.empty) << c.column;
    EXPECT_THROW(getFieldValue(db(), "TBLUSER", "namauser = ?", "pass word", {"BUDI"}), db::DbError);
}

TEST_P(TableHelpers, CreateWorkTablesCreatesOnlyWhatIsMissing)
{
    createWorkTables();
    EXPECT_TRUE(tableExists("GENERATE"));
    EXPECT_TRUE(tableExists("DAFTARAO"));
    EXPECT_TRUE(columnExists(db(), "GENERATE", "password"));
    // Names are compared by position, so the order counts too. Both sides are put in upper case
    // because PostgreSQL folds unquoted names to lower case.
    const QStringList generate = {"USERID", "MYKEY", "NMKOMPUTER", "STATUS", "TGL_IN", "TGL_OUT", "password"};
    const QSqlRecord record = db::execute("SELECT * FROM GENERATE").record();
    ASSERT_EQ(record.count(), generate.size());
    for (int i = 0; i < record.count(); ++i)
        EXPECT_EQ(record.fieldName(i).toUpper(), generate.at(i).toUpper());

    db::execute("INSERT INTO DAFTARAO (KODEAO, KETERANGAN, TGL_IN) VALUES (?, ?, ?)",
                {"AO001", "ANI", QDateTime::currentDateTime()});
    createWorkTables(); // both present: nothing happens, rows stay
    EXPECT_TRUE(tableHasRows("DAFTARAO"));

    // One table is dropped and the row in the other stays as a marker: had createWorkTables
    // rebuilt both, DAFTARAO would be empty.
    db::execute("DROP TABLE GENERATE");
    createWorkTables();
    EXPECT_TRUE(tableExists("GENERATE"));
    EXPECT_TRUE(tableHasRows("DAFTARAO")) << "only the missing table is created";
}

TEST_P(TableHelpers, OldGenerateWithoutPasswordGetsTheColumn)
{
    // The older layout, six columns without password. The row added next must survive the upgrade,
    // which is why its MYKEY is read back at the end.
    db::execute("CREATE TABLE GENERATE (USERID VARCHAR(30), MYKEY VARCHAR(10), NMKOMPUTER VARCHAR(30), "
                "STATUS VARCHAR(3), TGL_IN " +
                db::dialectFor(db()).dateTimeType() + ", TGL_OUT " + db::dialectFor(db()).dateTimeType() + ")");
    db::execute("INSERT INTO GENERATE (USERID, MYKEY) VALUES (?, ?)", {"BUDI", "ab123CDEFG"});
    createWorkTables();
    EXPECT_TRUE(columnExists(db(), "GENERATE", "password"));
    const QString longPassword(255, QChar(u'x'));
    db::execute("UPDATE GENERATE SET password = ? WHERE USERID = ?", {longPassword, "BUDI"});
    EXPECT_EQ(db::scalar("SELECT password FROM GENERATE").toString(), longPassword);
    EXPECT_EQ(db::scalar("SELECT MYKEY FROM GENERATE").toString(), QStringLiteral("ab123CDEFG"));
}

TEST_P(TableHelpers, ServerDateAndDialectExpressions)
{
    const QDateTime now = mdlUTILS::serverDate();
    EXPECT_TRUE(now.isValid());
    EXPECT_LT(qAbs(now.secsTo(test::serverWallClockNow())), 120);

    const db::Dialect& d = db::dialectFor(db());
    createFinanceSchema();
    createWorkTables();
    // One second before midnight, so a time-zone shift forward would move the text to the next
    // day, and 5 January tells day-first from month-first.
    db::execute("INSERT INTO GENERATE (USERID, TGL_IN) VALUES (?, ?)",
                test::storedTimes({"A", QDateTime(QDate(2026, 1, 5), QTime(23, 59, 59))}));
    db::execute("INSERT INTO GENERATE (USERID, TGL_IN) VALUES (?, ?)",
                {"B", QVariant(QMetaType::fromType<QDateTime>())});
    EXPECT_EQ(db::scalar("SELECT " + d.dateText103("TGL_IN") + " FROM GENERATE WHERE USERID = ?", {"A"}).toString(),
              QStringLiteral("05/01/2026"));
    EXPECT_TRUE(db::scalar("SELECT " + d.dateText103("TGL_IN") + " FROM GENERATE WHERE USERID = ?", {"B"}).isNull());
    // Rows stamped with the server clock compare equal to today's date text.
    db::execute("INSERT INTO GENERATE (USERID, TGL_IN) VALUES (?, ?)", test::storedTimes({"C", now}));
    EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM GENERATE WHERE " + d.dateText103("TGL_IN") + " = ?",
                         {now.toString("dd/MM/yyyy")})
                  .toInt(),
              1);

    // 0A and 9 start with a digit and drop out. The empty code and -1 stay, as neither has a digit
    // in first place.
    for (const char* code : {"0A", "9", "A1", "", "-1", "Z"})
        db::execute("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES (?, ?)", {code, code});
    QStringList kept;
    QSqlQuery q =
        db::execute("SELECT kdcab FROM TBLCABANG WHERE NOT " + d.firstCharIsDigit("kdcab") + " ORDER BY kdcab");
    while (q.next())
        kept << q.value(0).toString();
    EXPECT_EQ(kept, (QStringList{"", "-1", "A1", "Z"}));
    // The statement takes both prefix and suffix, so it works whether a dialect limits rows in
    // front of the columns or at the end. The empty code sorts first.
    EXPECT_EQ(
        db::scalar("SELECT " + d.limitPrefix(1) + "kdcab FROM TBLCABANG ORDER BY kdcab" + d.limitSuffix(1)).toString(),
        "");
}

TEST_P(TableHelpers, ServerDateRaisesWhenTheQueryFails)
{
    // With the connection closed the helper must raise rather than fall back on the computer's own
    // clock.
    db().close();
    EXPECT_THROW(mdlUTILS::serverDate(), db::DbError);
}

TEST_P(TableHelpers, CipherTextComesBackByteForByte)
{
    createFinanceSchema();
    QString all;
    for (int c = 1; c < 256; ++c)
        all.append(ansi::charOf(static_cast<unsigned char>(c)));
    // Every byte value except NUL as stored cipher text, in chunks the column holds.
    for (int start = 0; start < all.size(); start += 50) {
        // 255 characters make six chunks, starting at 0, 50 and so on to 250; for the last one mid
        // returns just the 5 that are left.
        const QString clear = all.mid(start, 50);
        const QString stored = mdlUTILS::encryptText(clear, "lorikan");
        const QString name = QStringLiteral("U%1").arg(start);
        // Cipher text can hold NUL although the clear text has none. There is then no row to read
        // back, so the loop goes on to the next chunk.
        if (stored.contains(QChar(u'\0')) && backend() == test::Backend::Postgres) {
            EXPECT_THROW(db::execute("INSERT INTO TBLUSER (namauser, password) VALUES (?, ?)", {name, stored}),
                         db::DbError)
                << "PostgreSQL text cannot hold NUL: refused, never cut short";
            continue;
        }
        db::execute("INSERT INTO TBLUSER (namauser, password) VALUES (?, ?)", {name, stored});
        const QString back = getFieldValue(db(), "TBLUSER", "namauser = ?", "password", {name}).toString();
        EXPECT_EQ(ansi::encode(back), ansi::encode(stored)) << start;
        EXPECT_EQ(mdlUTILS::decryptText(back, "lorikan"), clear);
    }
}

TEST_P(TableHelpers, TransactionRollsBackUnlessCommitted)
{
    createFinanceSchema();
    try {
        db::Transaction t;
        db::execute("INSERT INTO TBLAO (kdao, keterangan) VALUES (?, ?)", {"A1", "x"});
        db::execute("INSERT INTO TBLAO (kdao, keterangan) VALUES (?, ?)", {"A1", "duplicate key"});
        t.commit();
        FAIL() << "duplicate key accepted";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.statement().contains("INSERT INTO TBLAO")) << e.statement().toStdString();
        EXPECT_FALSE(e.description().isEmpty());
    }
    // t is destroyed while the exception leaves the try block, before the handler runs, so the
    // first A1 is already rolled back here. On PostgreSQL this query would itself be refused
    // inside the failed transaction.
    EXPECT_FALSE(tableHasRows("TBLAO"));
    {
        db::Transaction t;
        db::execute("INSERT INTO TBLAO (kdao, keterangan) VALUES (?, ?)", {"A2", "y"});
        t.commit();
    }
    EXPECT_TRUE(recordExists(db(), "TBLAO", "kdao = ?", {"A2"}));
}

// A write that loses a race runs again from the start, three times at most, and leaves nothing of a
// failed attempt behind; any other failure, a lock wait that ran out among them, is raised at once.
// On PostgreSQL the server's own codes decide: deadlock victim and serialisation failure run again.
TEST_P(TableHelpers, WriteTransactionRunsAgainOnlyAfterALostRace)
{
    createFinanceSchema();
    const auto lostRace = [] { throw db::LostRace(QStringLiteral("lost"), QString()); };
    const auto refused = [] { throw db::DbError(QStringLiteral("refused"), QString()); };
    // Makes the server raise a genuine error with the given SQLSTATE, so the code arrives through
    // the driver and not in a made-up exception. The statement is PostgreSQL's, hence postgresOnly
    // on these rows.
    const auto serverCode = [](const char* sqlState) {
        return [sqlState] {
            db::execute(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'conflict' USING ERRCODE = '%1'; END $$")
                            .arg(QLatin1String(sqlState)));
        };
    };
    struct Case {
        const char* name;
        std::function<void()> fail; // how a failing attempt fails
        int failures;               // attempts that fail before one may go through
        int runs;
        bool written;
        bool postgresOnly = false;
    };
    // After two lost races: runs 1 and 2 insert A1 and A2 and fail, run 3 inserts A3 and commits,
    // so runs is 3 and one row is left. With three failures the third is final, and the error
    // reaches the caller with no row written.
    const Case cases[] = {
        {"first attempt", lostRace, 0, 1, true},
        {"after two lost races", lostRace, 2, 3, true},
        {"every attempt lost", lostRace, 3, 3, false},
        {"another failure", refused, 1, 1, false},
        {"deadlock victim", serverCode("40P01"), 1, 2, true, true},
        {"serialisation failure", serverCode("40001"), 1, 2, true, true},
        {"lock wait ran out", serverCode("55P03"), 1, 1, false, true},
        {"statement ran out", serverCode("57014"), 1, 1, false, true},
    };
    for (const Case& c : cases) {
        if (c.postgresOnly && backend() != test::Backend::Postgres)
            continue;
        SCOPED_TRACE(c.name);
        db::execute("DELETE FROM TBLAO");
        int runs = 0;
        const auto write = [&] {
            ++runs;
            // The insert comes before the failure so there is something to undo, and each run uses
            // a new key, so a leftover row shows in the count instead of as a duplicate key.
            db::execute("INSERT INTO TBLAO (kdao, keterangan) VALUES (?, ?)", {QString("A%1").arg(runs), "x"});
            if (runs <= c.failures)
                c.fail();
        };
        if (c.written)
            EXPECT_NO_THROW(db::runWriteTransaction(db(), write));
        else
            EXPECT_THROW(db::runWriteTransaction(db(), write), db::DbError);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM TBLAO").toInt(), c.written ? 1 : 0);
    }
}

// The bounds every connection gets after it opens, as the server reports them back.
TEST_P(TableHelpers, SessionTimeoutsReachTheServer)
{
    db::applySessionTimeouts(db(), 1234);
    if (backend() == test::Backend::Sqlite) {
        EXPECT_EQ(db::scalar("PRAGMA busy_timeout").toInt(), 1234);
    } else {
        // 1234 ms is no whole number of seconds, so PostgreSQL reports it as 1234ms; 1000 would
        // come back as 1s.
        EXPECT_EQ(db::scalar("SHOW lock_timeout").toString(), QStringLiteral("1234ms"));
        EXPECT_EQ(db::scalar("SHOW statement_timeout").toString(), QStringLiteral("1234ms"));
    }
}
