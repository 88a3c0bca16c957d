// gatepass-admin setup refuses SQL Server settings the ODBC driver would misread before it
// touches anything; the same values are accepted for the embedded database.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/BuiltProgram.h"

namespace gp::test {
namespace {

// Runs setup once with a password that must be refused, then with two server and password pairs
// that must get past that check. The refusal is recognised by exit code 2, the start of the
// message and the absence of a settings folder.
TEST(AdminSetup, RefusesSqlServerValuesTheDriverCannotCarry)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the Windows SQL Server drivers read every braced value whole: nothing to refuse";
#endif
    const QString tool = gp::test::builtProgram(QStringLiteral("tools/admin/gatepass-admin"));
    if (!QFile::exists(tool))
        GTEST_SKIP() << "gatepass-admin is not built";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    // Only server and password vary between runs; the other options stay fixed, so a different
    // outcome comes from those two values. Returns the exit code and the standard error text.
    const auto run = [&](const QString& server, const QString& password) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(tool, {QStringLiteral("setup"), QStringLiteral("--server"), server, QStringLiteral("--db"),
                             QStringLiteral("VANTORA_AR"), QStringLiteral("--uid"), QStringLiteral("sa"),
                             QStringLiteral("--pwd"), password, QStringLiteral("--yes")});
        process.closeWriteChannel();
        process.waitForFinished(30000);
        return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardError()));
    };
    // Put in braces for a connection string this reads {a};PORT=1;b}. A driver that ends the value
    // at the first closing brace would take "a" as the password and PORT=1 as a further attribute.
    const auto [refused, message] = run(QStringLiteral("SQLPUSAT"), QStringLiteral("a};PORT=1;b"));
    EXPECT_EQ(refused, 2);
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("gatepass-admin setup: Password tidak dapat dipakai untuk SQL Server")))
        << message.toStdString();
    // The message may name the field but must not repeat the password's text.
    EXPECT_FALSE(message.contains(QStringLiteral("PORT=1")));
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral("config"))).exists()) << "nothing is written";

    // Accepted values go on to the branch parameter file (which this machine may lack).
    for (const auto& [server, password] : {std::pair{"SQLPUSAT", "a}b"}, std::pair{"SQLITE:", "a};PORT=1;b"}}) {
        // "a}b" has a brace with no semicolon behind it and passes for SQL Server; the second pair
        // repeats the refused password with an SQLITE: server.
        SCOPED_TRACE(password);
        const auto [code, text] = run(QString::fromLatin1(server), QString::fromLatin1(password));
        EXPECT_FALSE(text.contains(QStringLiteral("tidak dapat dipakai"))) << text.toStdString();
        EXPECT_TRUE(code == 0 || text.contains(QStringLiteral("PARAMCAB.TXT is missing"))) << text.toStdString();
    }
}

} // namespace
} // namespace gp::test
