// gatepass-admin answers -h and --help of every command with that command's usage and touches
// nothing: no database, no settings, no folder.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/BuiltProgram.h"

namespace gp::test {
namespace {

QString adminTool()
{
    return gp::test::builtProgram(QStringLiteral("tools/admin/gatepass-admin"));
}

// Walks the folder recursively and returns directories and hidden entries as well as files, so
// even an empty folder or a dot file left by the tool shows up. An untouched folder gives an empty
// list, the only result the test compares with.
QStringList filesUnder(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Runs the real program once per table row, each in its own process but all with the same
// temporary home. The home must be empty after each run, so something left behind by one row also
// fails the rows after it.
TEST(AdminHelp, EveryCommandPrintsItsUsageAndChangesNothing)
{
    if (!QFile::exists(adminTool()))
        GTEST_SKIP() << "gatepass-admin is not built";
    struct Case {
        QStringList args;
        QString usage; // start of the usage line
    };
    QTemporaryDir home;
    // Only a path: the test does not create this folder, so if it exists after a run, the tool
    // made it.
    const QString folder = home.filePath(QStringLiteral("data"));
    // The comparison is case-sensitive: the first two rows expect the program's own "usage:", the
    // others a command's "Usage:". The rows with full options put the help switch last, after
    // --yes, so a tool that acted on options before seeing the switch would leave traces.
    const Case cases[] = {
        {{QStringLiteral("--help")}, QStringLiteral("usage: gatepass-admin demo-db")},
        {{QStringLiteral("-h")}, QStringLiteral("usage: gatepass-admin demo-db")},
        {{QStringLiteral("demo-db"), QStringLiteral("--help")}, QStringLiteral("Usage: gatepass-admin demo-db")},
        {{QStringLiteral("demo-db"), QStringLiteral("-h")}, QStringLiteral("Usage: gatepass-admin demo-db")},
        {{QStringLiteral("demo-db"), QStringLiteral("--help-all")}, QStringLiteral("Usage: gatepass-admin demo-db")},
        {{QStringLiteral("demo-db"), QStringLiteral("--folder"), folder, QStringLiteral("--yes"),
          QStringLiteral("--help")},
         QStringLiteral("Usage: gatepass-admin demo-db")},
        {{QStringLiteral("setup"), QStringLiteral("--help")}, QStringLiteral("Usage: gatepass-admin setup")},
        {{QStringLiteral("setup"), QStringLiteral("-h")}, QStringLiteral("Usage: gatepass-admin setup")},
        {{QStringLiteral("setup"), QStringLiteral("--server"), QStringLiteral("SQLITE:") + folder,
          QStringLiteral("--db"), QStringLiteral("X"), QStringLiteral("--uid"), QStringLiteral("u"),
          QStringLiteral("--pwd"), QStringLiteral("p"), QStringLiteral("--yes"), QStringLiteral("-h")},
         QStringLiteral("Usage: gatepass-admin setup")},
        {{QStringLiteral("reader"), QStringLiteral("--help")}, QStringLiteral("Usage: gatepass-admin reader")},
        {{QStringLiteral("reader"), QStringLiteral("-h")}, QStringLiteral("Usage: gatepass-admin reader")},
        {{QStringLiteral("reader"), QStringLiteral("--driver"), QStringLiteral("simulated"), QStringLiteral("-h")},
         QStringLiteral("Usage: gatepass-admin reader")},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points home, settings and data folders into the temporary home. Without this the tool could
    // write to the real user's folders, where the emptiness check below would not see it.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(adminTool(), c.args);
        // Ends the tool's standard input, so a prompt would read end of input instead of waiting
        // for the timeout.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(out.startsWith(c.usage)) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("--help"))) << out.toStdString();
        EXPECT_EQ(filesUnder(home.path()), QStringList());
    }
}

// "demo" is the beginning of "demo-db", so this also shows that a shortened command name is not
// accepted. The usage goes to standard error here and standard output stays empty, the reverse of
// a help request.
TEST(AdminHelp, AnUnknownCommandIsAUsageError)
{
    if (!QFile::exists(adminTool()))
        GTEST_SKIP() << "gatepass-admin is not built";
    QProcess process;
    process.start(adminTool(), {QStringLiteral("demo")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().startsWith("usage: gatepass-admin"));
}

} // namespace
} // namespace gp::test
