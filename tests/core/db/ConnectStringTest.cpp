/*
 * Pins down, character by character, the text that the connection layer produces, along with the
 * way it reads a server setting. The tests call the functions directly with literal input and
 * compare what comes back, without a fixture or a database. One server value selects the backend,
 * and from there the checks cover the ADO string, the ODBC string, the SQLite path and the SQL
 * Server statements. The ODBC expectations come in two sets, chosen at build time, because the
 * driver managers read braces differently.
 */
#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/Dialect.h"
#include "core/db/ServerTarget.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/TempSettings.h"

#include <gtest/gtest.h>

using namespace gp;

TEST(ConnectString, AdoTextWithAllFourGiven)
{
    // The stored values differ from the arguments, so any that slipped into the result would show.
    // The uneven spacing around the equals signs is part of the expected text.
    settings::StationSettings stored;
    stored.server = "NOT USED";
    stored.user = "nobody";
    QString user = "sa", password = "S4ndb0x", database = "VANTORA_AR", server = "SQLPUSAT";
    EXPECT_EQ(mdlCONNECTION::buildConnectString(stored, user, password, database, server),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID = sa;Password=S4ndb0x;"
                             "Initial Catalog = VANTORA_AR;Data Source = SQLPUSAT"));
    EXPECT_EQ(user, QStringLiteral("sa"));
    EXPECT_EQ(server, QStringLiteral("SQLPUSAT"));
}

TEST(ConnectString, EmptyArgumentsComeFromTheSettingsAndAreWrittenBack)
{
    settings::StationSettings stored;
    stored.server = "HOST\\SQL2008";
    stored.user = "budi";
    stored.password = "p;w";
    stored.database = "VANTORA_AR2";
    // The four strings are both input and output: passed in empty, they are filled from the
    // settings, so the caller afterwards knows which values were used.
    QString user, password, database, server;
    EXPECT_EQ(mdlCONNECTION::buildConnectString(stored, user, password, database, server),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID = budi;Password=p;w;"
                             "Initial Catalog = VANTORA_AR2;Data Source = HOST\\SQL2008"));
    EXPECT_EQ(user, QStringLiteral("budi"));
    EXPECT_EQ(password, QStringLiteral("p;w"));
    EXPECT_EQ(database, QStringLiteral("VANTORA_AR2"));
    EXPECT_EQ(server, QStringLiteral("HOST\\SQL2008"));
}

TEST(ConnectString, ServerValueChoosesTheBackend)
{
    struct Case {
        QString server;
        db::Backend backend;
        QString host;
        int port;
        QString folder;
    };
    const Case cases[] = {
        {"SQLPUSAT", db::Backend::SqlServer, "SQLPUSAT", 0, ""},
        {"HOST\\INSTANCE", db::Backend::SqlServer, "HOST\\INSTANCE", 0, ""},
        {"HOST,1433", db::Backend::SqlServer, "HOST,1433", 0, ""},
        {"SQLITE:", db::Backend::Sqlite, "", 0, ""},
        {"sqlite:/var/lib/gp", db::Backend::Sqlite, "", 0, "/var/lib/gp"},
        {"PGSQL:db.local", db::Backend::Postgres, "db.local", 5432, ""},
        {"PGSQL:127.0.0.1:6543", db::Backend::Postgres, "127.0.0.1", 6543, ""},
    };
    for (const Case& c : cases) {
        const db::ServerTarget t = db::parseServer(c.server);
        EXPECT_EQ(t.backend, c.backend) << c.server.toStdString();
        EXPECT_EQ(t.host, c.host) << c.server.toStdString();
        EXPECT_EQ(t.port, c.port) << c.server.toStdString();
        EXPECT_EQ(t.folder, c.folder) << c.server.toStdString();
    }
}

#ifndef Q_OS_WIN
// What the driver manager and FreeTDS read alike is carried, the rest refused (the login
// packets themselves are checked against the real driver in FreeTdsLoginTest).
TEST(ConnectString, OdbcValuesAreCarriedOrRefused)
{
    struct Case {
        QString value;
        QString written; // empty: refused
    };
    // A value is normally wrapped in braces. One holding "}" would end them early, so "a}b" is
    // written bare. "x};PORT=1" can go neither way: bare, its semicolon would start a new key, and
    // in braces the "}" would close them. "{abc}" is refused because written bare it would itself
    // read as a braced value.
    const Case cases[] = {
        {"plain", "{plain}"},
        {"p;w", "{p;w}"},
        {"x;UID=sa", "{x;UID=sa}"},
        {"", "{}"},
        {"{", "{{}"},
        {" spaced ", "{ spaced }"},
        {"a}b", "a}b"},
        {"}}", "}}"},
        {"a}UID=x", "a}UID=x"},
        {"a}};PWD={x}", ""},
        {"{abc}", ""},
        {"x};PORT=1", ""},
        {"VANTORA.dsn", ""},
        {QStringLiteral("a") + QChar(u'\0'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // odbcRefusal() returns an empty text for an acceptable value. It must agree with
        // odbcConnectString(), which throws in exactly the cases where a refusal is given.
        EXPECT_EQ(db::odbcRefusal(c.value).isEmpty(), !c.written.isEmpty());
        if (c.written.isEmpty()) {
            EXPECT_THROW(db::odbcConnectString("FreeTDS", "HOST", "DB", "sa", c.value), db::DbError);
        } else {
            EXPECT_EQ(db::odbcConnectString("FreeTDS", "HOST", "DB", "sa", c.value),
                      "DRIVER={FreeTDS};SERVER={HOST};DATABASE={DB};UID={sa};PWD=" + c.written + ";");
        }
    }
    // Here the comma form is split: what follows the comma moves into a PORT key of its own.
    EXPECT_EQ(db::odbcConnectString("FreeTDS", "10.0.0.5,1444", "DB", "sa", "pw"),
              QStringLiteral("DRIVER={FreeTDS};SERVER={10.0.0.5};PORT={1444};DATABASE={DB};UID={sa};PWD={pw};"));
}
#else
// The Windows driver manager and SQL Server drivers follow the ODBC grammar: every value is braced with
// "}" doubled, so each reaches the driver whole; only a file DSN and NUL are refused. "HOST,PORT" is the
// driver's own form and stays in SERVER.
TEST(ConnectString, OdbcValuesAreBracedForTheWindowsDriver)
{
    struct Case {
        QString value;
        QString written; // empty: refused
    };
    // Doubling makes each "}" literal, so values refused by the other rule pass here. In
    // "a}};PWD={x}" the first pair becomes four and the last one two, followed by the closing
    // brace: "{a}}}};PWD={x}}}".
    const Case cases[] = {
        {"plain", "{plain}"},
        {"x;UID=sa", "{x;UID=sa}"},
        {"", "{}"},
        {"{", "{{}"},
        {"a}b", "{a}}b}"},
        {"a}};PWD={x}", "{a}}}};PWD={x}}}"},
        {"x};PORT=1", "{x}};PORT=1}"},
        {"VANTORA.dsn", ""},
        {QStringLiteral("a") + QChar(u'\0'), ""},
    };
    const QString driver = QStringLiteral("ODBC Driver 18 for SQL Server");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(db::odbcRefusal(c.value).isEmpty(), !c.written.isEmpty());
        if (c.written.isEmpty()) {
            EXPECT_THROW(db::odbcConnectString(driver, "HOST", "DB", "sa", c.value), db::DbError);
        } else {
            EXPECT_EQ(db::odbcConnectString(driver, "HOST", "DB", "sa", c.value),
                      "DRIVER={" + driver + "};SERVER={HOST};DATABASE={DB};UID={sa};PWD=" + c.written + ";");
        }
    }
    EXPECT_EQ(db::odbcConnectString(driver, "10.0.0.5,1444", "DB", "sa", "pw"),
              "DRIVER={" + driver + "};SERVER={10.0.0.5,1444};DATABASE={DB};UID={sa};PWD={pw};");
}
#endif

TEST(ConnectString, SqliteFileStaysInItsFolder)
{
    EXPECT_EQ(db::sqliteFile("/data", "VANTORA_AR"), QStringLiteral("/data/VANTORA_AR.sqlite"));
    // The database name has to be a single file name. Empty and dot names, both kinds of slash and
    // an embedded NUL are refused, since each could make the path point somewhere other than a
    // file in the given folder.
    for (const QString& bad : {QString(""), QString(".."), QString("."), QString("../x"), QString("a/b"),
                               QString("a\\b"), QString("a") + QChar(u'\0')})
        EXPECT_THROW(db::sqliteFile("/data", bad), db::DbError) << bad.toStdString();
}

TEST(ConnectString, SqlServerStatementTexts)
{
    const db::Dialect& d = db::sqlServerDialect();
    EXPECT_EQ(d.serverClockQuery(), QStringLiteral("SELECT GETDATE() AS 'TGLSERVER'"));
    EXPECT_EQ(d.dateText103("TGL_IN"), QStringLiteral("CONVERT(VARCHAR(10),TGL_IN,103)"));
    EXPECT_EQ(d.dateText103("tgl_in", "varchar"), QStringLiteral("CONVERT(varchar(10),tgl_in,103)"));
    // The dialect returns a bare condition, so a caller can negate it by putting NOT in front.
    EXPECT_EQ("NOT " + d.firstCharIsDigit("kdcab"), QStringLiteral("NOT LEFT(kdcab,1) LIKE '[0123456789]'"));
    EXPECT_EQ(d.createGenerateSql(),
              QStringLiteral("CREATE TABLE GENERATE (USERID VARCHAR(30), MYKEY VARCHAR(10), NMKOMPUTER VARCHAR(30), "
                             "STATUS VARCHAR(3), TGL_IN DATETIME, TGL_OUT DATETIME)"));
    EXPECT_EQ(d.createDaftaraoSql(),
              QStringLiteral("CREATE TABLE DAFTARAO (KODEAO CHAR(5), KETERANGAN VARCHAR(25), TGL_IN DATETIME)"));
    EXPECT_EQ(mdlFIELD::sql::tableExists(d, "GENERATE"), QStringLiteral("SELECT * FROM GENERATE"));
    EXPECT_EQ(mdlFIELD::sql::tableHasRows(d, "TBLUSER"), QStringLiteral("SELECT * FROM TBLUSER"));
    EXPECT_EQ(mdlFIELD::sql::selectWhere("TBLUSER", "namauser = ?"),
              QStringLiteral("SELECT * FROM TBLUSER WHERE namauser = ?"));
    // The password column is absent from the create text above, so a table made with it needs this
    // second statement.
    EXPECT_EQ(d.addGeneratePasswordSql(), QStringLiteral("ALTER TABLE GENERATE ADD password VARCHAR(255)"));
    // The row limit is split in two because SQL Server puts TOP after SELECT while the others put
    // LIMIT at the end. A query uses both halves, and the half that does not apply is empty.
    EXPECT_EQ("SELECT " + d.limitPrefix(1) + "* FROM X" + d.limitSuffix(1), QStringLiteral("SELECT TOP 1 * FROM X"));
    EXPECT_EQ("SELECT " + db::sqliteDialect().limitPrefix(1) + "* FROM X" + db::postgresDialect().limitSuffix(1),
              QStringLiteral("SELECT * FROM X LIMIT 1"));

    // Writes that hold what they check, the history move and the session's lock timeout.
    EXPECT_EQ(d.lockedSelect("USERID", "GENERATE", "USERID = ?"),
              QStringLiteral("SELECT USERID FROM GENERATE WITH (UPDLOCK, HOLDLOCK) WHERE USERID = ?"));
    EXPECT_EQ(d.nameLockSql(), QString());
    EXPECT_EQ(d.beginWriteSql(), QString());
    const QString old = d.dateText103("TGL_IN") + " <> ?";
    // The order matters: the count takes the locks, the insert copies and the delete comes last,
    // since deleting first would lose the rows. Each statement has its own placeholder, so the
    // date must be bound for all three.
    EXPECT_EQ(d.moveRowsSql("GENERATE", "HISGENERATE", {"USERID", "MYKEY", "TGL_IN"}, old),
              (QStringList{
                  QStringLiteral("SELECT COUNT(*) FROM GENERATE WITH (UPDLOCK, HOLDLOCK) "
                                 "WHERE CONVERT(VARCHAR(10),TGL_IN,103) <> ?"),
                  QStringLiteral("INSERT INTO HISGENERATE (USERID, MYKEY, TGL_IN) SELECT USERID, MYKEY, TGL_IN "
                                 "FROM GENERATE WHERE CONVERT(VARCHAR(10),TGL_IN,103) <> ?"),
                  QStringLiteral("DELETE FROM GENERATE WHERE CONVERT(VARCHAR(10),TGL_IN,103) <> ?"),
              }));
    // SQL Server counts LOCK_TIMEOUT in milliseconds, so 5000 is five seconds.
    EXPECT_EQ(d.sessionTimeoutSql(5000), QStringList{QStringLiteral("SET LOCK_TIMEOUT 5000")});
    // 1205 makes the server's deadlock victim run again; 1222, the lock timeout, does not.
    EXPECT_TRUE(d.isTransientConflict("1205"));
    // Several codes may arrive joined by semicolons, and one match is enough.
    EXPECT_TRUE(d.isTransientConflict("3998;1205"));
    EXPECT_FALSE(d.isTransientConflict("1222"));
    // Codes are compared whole; a search for 1205 anywhere in the text would wrongly accept 12050.
    EXPECT_FALSE(d.isTransientConflict("12050"));
}
