#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/Dialect.h"
#include "core/db/ServerTarget.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/TempSettings.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace gp;

namespace {

// Attribute parser following the ODBC connection-string grammar: values may be wrapped in
// {} with "}}" standing for "}". Returns false on a malformed string.
bool parseOdbc(const QString& text, QMap<QString, QString>& out)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            return false;
        const QString key = text.mid(i, eq - i).trimmed().toUpper();
        i = eq + 1;
        QString value;
        if (i < text.size() && text.at(i) == u'{') {
            ++i;
            for (;;) {
                if (i >= text.size())
                    return false;
                if (text.at(i) == u'}') {
                    if (i + 1 < text.size() && text.at(i + 1) == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            if (i < text.size() && text.at(i) != u';')
                return false;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            value = text.mid(i, semi < 0 ? -1 : semi - i);
            i = semi < 0 ? text.size() : semi;
        }
        if (out.contains(key))
            return false;
        out.insert(key, value);
        ++i; // ';'
    }
    return true;
}

} // namespace

TEST(ConnectString, AdoTextWithAllFourGiven)
{
    test::TempSettings temp;
    pfiPARM::instance().setRParm("SERVER", "NOT USED");
    gUID = "nobody";
    QString user = "sa", password = "S4ndb0x", database = "VANTORA_AR", server = "SQLPUSAT";
    EXPECT_EQ(mdlCONNECTION::buildConnectString(user, password, database, server),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID = sa;Password=S4ndb0x;"
                             "Initial Catalog = VANTORA_AR;Data Source = SQLPUSAT"));
    EXPECT_EQ(user, QStringLiteral("sa"));
    EXPECT_EQ(server, QStringLiteral("SQLPUSAT"));
    gUID.clear();
}

TEST(ConnectString, EmptyArgumentsComeFromGlobalsAndSettingsAndAreWrittenBack)
{
    test::TempSettings temp;
    pfiPARM::instance().setRParm("SERVER", "HOST\\SQL2008");
    gUID = "budi";
    gPWD = "p;w";
    gDB = "VANTORA_AR2";
    QString user, password, database, server;
    EXPECT_EQ(mdlCONNECTION::buildConnectString(user, password, database, server),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID = budi;Password=p;w;"
                             "Initial Catalog = VANTORA_AR2;Data Source = HOST\\SQL2008"));
    EXPECT_EQ(user, QStringLiteral("budi"));
    EXPECT_EQ(password, QStringLiteral("p;w"));
    EXPECT_EQ(database, QStringLiteral("VANTORA_AR2"));
    EXPECT_EQ(server, QStringLiteral("HOST\\SQL2008"));
    gUID.clear();
    gPWD.clear();
    gDB.clear();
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

TEST(ConnectString, OdbcValuesCannotAddAttributes)
{
    const QStringList hostile = {
        "plain", "p;w", "x;UID=sa", "{abc}", "a}b", "}}", "a}};PWD={x}", "{", ";;;", "=", " spaced ", "",
    };
    for (const QString& value : hostile) {
        const QString text = db::odbcConnectString("FreeTDS", "HOST\\INST", "DB;x=1", "us}er", value);
        QMap<QString, QString> attrs;
        ASSERT_TRUE(parseOdbc(text, attrs)) << text.toStdString();
        EXPECT_EQ(attrs.keys(), (QStringList{"DATABASE", "DRIVER", "PWD", "SERVER", "UID"})) << text.toStdString();
        EXPECT_EQ(attrs.value("PWD"), value) << text.toStdString();
        EXPECT_EQ(attrs.value("UID"), QStringLiteral("us}er"));
        EXPECT_EQ(attrs.value("DATABASE"), QStringLiteral("DB;x=1"));
        EXPECT_EQ(attrs.value("SERVER"), QStringLiteral("HOST\\INST"));
    }
    QMap<QString, QString> attrs;
    ASSERT_TRUE(parseOdbc(db::odbcConnectString("FreeTDS", "10.0.0.5,1444", "DB", "sa", "pw"), attrs));
    EXPECT_EQ(attrs.value("SERVER"), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(attrs.value("PORT"), QStringLiteral("1444"));
}

TEST(ConnectString, SqliteFileStaysInItsFolder)
{
    EXPECT_EQ(db::sqliteFile("/data", "VANTORA_AR"), QStringLiteral("/data/VANTORA_AR.sqlite"));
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
    EXPECT_EQ(d.addGeneratePasswordSql(), QStringLiteral("ALTER TABLE GENERATE ADD password VARCHAR(255)"));
    EXPECT_EQ("SELECT " + d.limitPrefix(1) + "* FROM X" + d.limitSuffix(1), QStringLiteral("SELECT TOP 1 * FROM X"));
    EXPECT_EQ("SELECT " + db::sqliteDialect().limitPrefix(1) + "* FROM X" + db::postgresDialect().limitSuffix(1),
              QStringLiteral("SELECT * FROM X LIMIT 1"));
}
