// Every program answers help on standard output with exit status 0; the stations read their command line before
// Qt starts, so --version and bad usage need no display.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gp::test {
namespace {

// Starts each program with the arguments of one table row and compares exit code, standard output
// and standard error. The rows share one environment with a temporary home and no display, and a
// failing row does not stop the ones after it.
TEST(CommandLine, HelpVersionAndBadUsageOfEveryProgram)
{
    struct Case {
        const char* program;
        QStringList args;
        int exitCode;
        QString out; // start of standard output; empty: nothing printed there
        QString err; // found in standard error
    };
    const QString version = QStringLiteral(GATEPASS_VERSION);
    // The line break after "Usage: gatepass" and the space in the error rows keep gatepass-multi's
    // text from matching. "-platform" alone lacks its value and is bad usage; with "offscreen"
    // behind it the pair is consumed and -v is still answered.
    const Case cases[] = {
        {GATEPASS_STATION_PATH, {QStringLiteral("--help")}, 0, QStringLiteral("Usage: gatepass\n"), {}},
        {GATEPASS_STATION_PATH, {QStringLiteral("-h")}, 0, QStringLiteral("Usage: gatepass\n"), {}},
        {GATEPASS_STATION_PATH, {QStringLiteral("--version")}, 0, QStringLiteral("gatepass ") + version + u'\n', {}},
        {GATEPASS_STATION_PATH, {QStringLiteral("--bogus")}, 2, {}, QStringLiteral("Usage: gatepass ")},
        {GATEPASS_STATION_PATH, {QStringLiteral("extra")}, 2, {}, QStringLiteral("Usage: gatepass ")},
        {GATEPASS_STATION_PATH, {QStringLiteral("-platform")}, 2, {}, QStringLiteral("Usage: gatepass ")},
        {GATEPASS_STATION_PATH,
         {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-v")},
         0,
         QStringLiteral("gatepass ") + version,
         {}},
        {GATEPASS_MULTI_PATH, {QStringLiteral("--help")}, 0, QStringLiteral("Usage: gatepass-multi\n"), {}},
        {GATEPASS_MULTI_PATH, {QStringLiteral("--version")}, 0, QStringLiteral("gatepass-multi ") + version, {}},
        {GATEPASS_MULTI_PATH, {QStringLiteral("--bogus")}, 2, {}, QStringLiteral("Usage: gatepass-multi ")},
        {GATEPASS_FINGER_PATH, {QStringLiteral("--help")}, 0, QStringLiteral("usage: gatepass-finger"), {}},
        {GATEPASS_FINGER_PATH, {QStringLiteral("help")}, 0, QStringLiteral("usage: gatepass-finger"), {}},
        {GATEPASS_FINGER_PATH,
         {QStringLiteral("extract"), QStringLiteral("--help")},
         0,
         QStringLiteral("usage: gatepass-finger"),
         {}},
        {GATEPASS_FINGER_PATH, {}, 2, {}, QStringLiteral("usage: gatepass-finger")},
        {GATEPASS_LOAD_PATH, {QStringLiteral("--help")}, 0, QStringLiteral("usage: gatepass-load"), {}},
        {GATEPASS_LOAD_PATH,
         {QStringLiteral("station"), QStringLiteral("--help")},
         0,
         QStringLiteral("Usage: gatepass-load station [options]"),
         {}},
        {GATEPASS_LOAD_PATH, {QStringLiteral("bogus")}, 2, {}, QStringLiteral("usage: gatepass-load")},
        {GATEPASS_ADMIN_PATH, {QStringLiteral("--help")}, 0, QStringLiteral("usage: gatepass-admin"), {}},
    };
    // No display at all: a station that started Qt's GUI here would abort.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value such as offscreen inherited from the test machine would
    // let Qt's GUI start without a display and hide the mistake this test looks for.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    for (const Case& c : cases) {
        const QString program = QString::fromUtf8(c.program);
        // Section -1 is the part after the last slash, so /build/gatepass with --help is traced as
        // "gatepass --help".
        SCOPED_TRACE((program.section(u'/', -1) + u' ' + c.args.join(u' ')).toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        // Text mode turns Windows line ends into a single line feed, which the expected texts
        // ending in one rely on.
        process.start(program, c.args, QIODevice::ReadWrite | QIODevice::Text);
        process.closeWriteChannel();
        // A program that hangs is killed and waited for, so that no process outlives its row. The
        // failure is recorded without leaving the test, and the next row runs.
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "still running";
            continue;
        }
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << err.toStdString();
        // Each string starts with the empty string, so an empty expectation needs its own exact
        // comparison to prove that nothing was printed.
        if (c.out.isEmpty())
            EXPECT_EQ(out, QString());
        else
            EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
        // An empty expectation is contained in any text, so the rows that leave it empty do not
        // check standard error.
        EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
    }
}

} // namespace
} // namespace gp::test
