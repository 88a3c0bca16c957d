// The SQL Server login through the real unixODBC driver manager and FreeTDS driver: what the
// driver puts into its login packet must be exactly the settings' values, and a value the
// ODBC layer cannot carry is refused before anything connects.
#include "core/db/Connection.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/FakeTdsServer.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace gp::test {
namespace {

const QString kFailure = QStringLiteral("Proses Connection Data Base gagal !\r\n");

struct Login {
    const char* name;
    QString user;
    QString password;
    QString database;
};

// Two listeners run for each test: the settings point at m_server, and m_decoy can only be reached
// if part of a value is read as a PORT attribute. Google Test builds a new fixture per test, so
// both connection counts start at zero.
class FreeTdsLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 means the listener did not open. A failed ASSERT in SetUp keeps the test body
        // from running, so the decoy checks can't pass merely because nothing was listening.
        ASSERT_NE(m_server.port(), 0);
        ASSERT_NE(m_decoy.port(), 0);
        ASSERT_EQ(settings::odbcDriverName(), QStringLiteral("FreeTDS"));
        // One protocol version, so each connect is one login.
        qputenv("TDSVER", "7.4");
    }
    void TearDown() override
    {
        qunsetenv("TDSVER");
        // The false argument fetches the connection without opening it again. It is removed under
        // the shared name so the next test starts without it; TDSVER is unset because the
        // environment belongs to the whole process.
        QSqlDatabase::database(db::kSharedConnectionName, false).close();
        QSqlDatabase::removeDatabase(db::kSharedConnectionName);
    }
    // `text` with "DECOY" standing for the other listener's port.
    QString withDecoy(const QString& text) const
    {
        // QString::replace changes the string it is called on, hence the copy. With the decoy on
        // port 40001, a}PORT=DECOY becomes a}PORT=40001.
        return QString(text).replace(QStringLiteral("DECOY"), QString::number(m_decoy.port()));
    }
    bool connect(const Login& login)
    {
        settings::StationSettings s;
        s.server = QStringLiteral("127.0.0.1,%1").arg(m_server.port());
        s.database = withDecoy(login.database);
        s.user = withDecoy(login.user);
        s.password = withDecoy(login.password);
        return openConnectionShowingFailure(s);
    }

    TempSettings m_settings;
    MessageCapture m_boxes;
    FakeTdsServer m_server;
    FakeTdsServer m_decoy;
};

TEST_F(FreeTdsLogin, EveryValueReachesTheDriverExactly)
{
    // No single value here holds both a semicolon and a closing brace, and none with a closing
    // brace starts with an opening one. Values within those limits must pass through unchanged.
    const Login cases[] = {
        {"plain", "sa", "S4ndb0x", "VANTORA_AR"},
        {"semicolons and attributes", "sa", "x;SERVER=10.255.255.1;PORT=DECOY", "DB;PORT=DECOY"},
        {"closing braces", "us}er", "a}b", "D}B"},
        {"doubled closing braces", "sa", "a}}b", "DB"},
        {"a lone brace each", "}", "}", "{"},
        {"brace at the end", "sa", "pw}", "DB}"},
        {"opening brace first", "{sa", "{x;y", "{DB"},
        {"attributes after a brace", "sa", "a}DRIVER=Bogus", "DB"},
        {"port after a brace", "sa", "a}PORT=DECOY", "DB"},
        {"spaces kept", " sa ", " p w ", " DB"},
        {"equals signs and empty", "sa", "", "=DB="},
        {"not ASCII", "sa", QStringLiteral(u"p\u00e4ssw\u00f6rd\u20ac"), "DB"},
    };
    for (const Login& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = m_server.logins().size();
        EXPECT_FALSE(connect(c)); // the listener closes after the login
        const std::vector<TdsLogin> logins = m_server.logins();
        // Logins pile up over the loop, so the count must grow by exactly one per row: no growth
        // means no login arrived, and two would mean the driver tried again. It is an ASSERT
        // because back() needs an entry and would otherwise read the previous row's.
        ASSERT_EQ(logins.size(), before + 1) << m_boxes.last().text.toStdString();
        EXPECT_EQ(logins.back().user.toStdString(), withDecoy(c.user).toStdString());
        EXPECT_EQ(logins.back().password.toStdString(), withDecoy(c.password).toStdString());
        EXPECT_EQ(logins.back().database.toStdString(), withDecoy(c.database).toStdString());
        EXPECT_EQ(logins.back().server.toStdString(), "127.0.0.1");
        EXPECT_TRUE(m_boxes.last().text.startsWith(kFailure));
    }
    // Counts accepted connections, so even one that closed without a login would show.
    EXPECT_EQ(m_decoy.connections(), 0);
}

TEST_F(FreeTdsLogin, AValueTheDriverCannotCarryIsRefusedBeforeConnecting)
{
    const Login cases[] = {
        {"port injected into the password", "sa", "a};PORT=DECOY;b", "DB"},
        {"brace before semicolon", "sa", "a}b;c", "DB"},
        {"opening brace and a closing one", "sa", "{a}b", "DB"},
        {"login id", "s};PORT=DECOY", "pw", "DB"},
        {"database", "sa", "pw", "D};PORT=DECOY;x"},
        {"file DSN name", "sa", "my.DSN", "DB"},
        {"NUL", "sa", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), "DB"},
    };
    for (const Login& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(connect(c));
        const QString text = m_boxes.last().text;
        // The expected label is found from the row itself: a user other than sa gives Login ID,
        // then a database other than DB gives Nama DataBase, and what remains is Password. So a
        // new row may spoil only one value and must keep the defaults for the rest.
        EXPECT_TRUE(text.startsWith(kFailure + QStringLiteral("%1 tidak dapat dipakai untuk SQL Server: ")
                                                   .arg(c.user != QStringLiteral("sa")       ? "Login ID"
                                                        : c.database != QStringLiteral("DB") ? "Nama DataBase"
                                                                                             : "Password")))
            << text.toStdString();
        if (!c.password.isEmpty() && c.password != QStringLiteral("pw")) {
            EXPECT_FALSE(text.contains(c.password)) << "the password is never shown";
        }
    }
    EXPECT_EQ(m_server.connections(), 0);
    EXPECT_EQ(m_decoy.connections(), 0);
}

TEST_F(FreeTdsLogin, SetupRefusesOnlySqlServerSettingsItCouldNotLogInWith)
{
    // An empty string means no problem. The brace in a}b is accepted since no semicolon goes with
    // it, in line with the login test above.
    EXPECT_EQ(db::sqlServerSettingsProblem(QStringLiteral("SQLPUSAT"), {QStringLiteral("AR1"), QStringLiteral("AR2")},
                                           QStringLiteral("sa"), QStringLiteral("a}b")),
              QString());
    // One bad name in the list is enough: AR1 is fine, A};R2 is not.
    EXPECT_EQ(db::sqlServerSettingsProblem(QStringLiteral("SQLPUSAT"), {QStringLiteral("AR1"), QStringLiteral("A};R2")},
                                           QStringLiteral("sa"), QStringLiteral("pw")),
              QStringLiteral("Nama DataBase tidak dapat dipakai untuk SQL Server: driver ODBC tidak dapat meneruskan "
                             "\"}\" bersama \";\" atau \"{\" di awal"));
    EXPECT_FALSE(db::sqlServerSettingsProblem(QStringLiteral("HOST,1{4}3;3"), {QStringLiteral("AR1")},
                                              QStringLiteral("sa"), QStringLiteral("pw"))
                     .isEmpty());
    // The embedded and PostgreSQL backends take their values as separate fields.
    for (const QString& server : {QStringLiteral("SQLITE:"), QStringLiteral("PGSQL:localhost")})
        EXPECT_EQ(db::sqlServerSettingsProblem(server, {QStringLiteral("AR1")}, QStringLiteral("s};a"),
                                               QStringLiteral("a};b.dsn")),
                  QString());
}

} // namespace
} // namespace gp::test
