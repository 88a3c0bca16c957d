/*
 * Provides the steps the admin commands share: parse the arguments, load the application name,
 * then open the database from the station's settings. The name comes first because the settings
 * are kept under it. Failures are printed here and returned as false or an exit code, so a caller
 * only has to stop. Questions and errors go to standard error, which leaves standard output to the
 * results.
 */
#include "AdminCommon.h"

#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/settings/BranchParameterFile.h"
#include "core/settings/SettingsError.h"
#include "core/settings/StationSettings.h"
#include "util/Log.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>

#include <io.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace gp::admin {

namespace {
// An empty path means no override, so setting an empty one brings back the programs' own file.
QString& parameterFileOverride()
{
    static QString path;
    return path;
}
} // namespace

QString branchParameterFile()
{
    return parameterFileOverride().isEmpty() ? settings::branchParameterPath() : parameterFileOverride();
}

void setBranchParameterFileForTesting(const QString& path)
{
    parameterFileOverride() = path;
}

bool loadApplicationName()
{
    const QString path = branchParameterFile();
    if (!settings::branchParameterFileExists(path)) {
        err(QStringLiteral("gatepass-admin: %1 is missing; the station's settings are kept under its first line")
                .arg(path));
        return false;
    }
    try {
        // If the read throws, gAppName keeps its former value and the log's station is not
        // touched.
        gAppName = settings::readBranchParameterLine(path);
        log::setStation(gAppName);
    } catch (const settings::SettingsError& e) {
        err(QStringLiteral("gatepass-admin: %1").arg(e.description()));
        return false;
    }
    return true;
}

namespace {

bool stdinIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

// Turns the terminal's echo off for as long as it lives, so a typed password is not shown.
class QuietTerminal
{
public:
    QuietTerminal()
    {
#ifdef Q_OS_WIN
        m_console = GetStdHandle(STD_INPUT_HANDLE);
        // Active only when the mode was both read and changed, so the destructor never writes back
        // a mode that was not saved.
        m_active = GetConsoleMode(m_console, &m_saved) != 0 &&
                   SetConsoleMode(m_console, m_saved & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
#else
        m_active = tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (m_active) {
            // Works on a copy, as m_saved must keep the original for the destructor.
            termios quiet = m_saved;
            // Only the echo goes; line editing such as backspace still works.
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
#endif
    }
    ~QuietTerminal()
    {
        if (!m_active)
            return;
#ifdef Q_OS_WIN
        SetConsoleMode(m_console, m_saved);
#else
        tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
#endif
    }
    // A copy would restore the terminal when it died, perhaps while the password is still being
    // typed.
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

private:
#ifdef Q_OS_WIN
    HANDLE m_console = nullptr;
    DWORD m_saved = 0;
#else
    termios m_saved{};
#endif
    bool m_active = false;
};

} // namespace

bool connectLikeStation()
{
    if (!settings::isSetUp()) {
        err(QStringLiteral("gatepass-admin: the settings of \"%1\" are incomplete (gatepass-admin setup)")
                .arg(gAppName));
        return false;
    }
    const mdlCONNECTION::OpenResult connected =
        mdlCONNECTION::openConnection(settings::readStationSettings(settings::Databases::One));
    if (!connected) {
        // The connection's message can span several lines; joining them keeps the error on one.
        err(QStringLiteral("gatepass-admin: ") +
            QString(connected.message).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        return false;
    }
    return true;
}

bool confirm(const QString& question, bool assumeYes)
{
    if (assumeYes)
        return true;
    if (!stdinIsTerminal()) {
        err(question + QStringLiteral(" (no terminal to ask: answered no)"));
        return false;
    }
    QTextStream(stderr) << question << " [y/N] " << Qt::flush;
    // Blanks and case are ignored, so " Y " is a yes. End of input gives an empty answer, which
    // counts as no.
    const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
    return answer == QStringLiteral("y") || answer == QStringLiteral("yes");
}

std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& args, const char* usage)
{
    const QCommandLineOption help = parser.addHelpOption();
    // parse() only reports, while process() would print and exit by itself. The result is looked
    // at after the help options, so --help works even beside an unknown option.
    const bool parsed = parser.parse(args);
    // Qt adds --help-all beside -h/--help; it shows the same options here.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Qt's first line names the program only; the synopsis names the command too.
        const QString text = parser.helpText();
        // The text is cut at its first line break, which is kept and separates the synopsis from
        // the options.
        out(QStringLiteral("Usage: ") + QString::fromLatin1(usage) + text.mid(text.indexOf(u'\n')));
        return kExitOk;
    }
    if (!parsed) {
        err(parser.errorText());
        return kExitUsage;
    }
    return std::nullopt;
}

void out(const QString& text)
{
    // The temporary stream flushes when it is destroyed at the end of the statement, so the text
    // is out before the next call.
    QTextStream(stdout) << text << '\n';
}

void err(const QString& text)
{
    QTextStream(stderr) << text << '\n';
}

QString readSecretLine(const QString& prompt)
{
    // Piped input is read without a prompt, which lets scripts supply the password.
    if (!stdinIsTerminal())
        return QTextStream(stdin).readLine();
    QTextStream(stderr) << prompt << Qt::flush;
    QString line;
    {
        // The inner block ends the quiet period right after the read, before anything else is
        // printed.
        const QuietTerminal quiet;
        line = QTextStream(stdin).readLine();
    }
    // The Enter that ended the password was not echoed, so the cursor is still on the prompt's
    // line.
    QTextStream(stderr) << '\n';
    return line;
}

} // namespace gp::admin
