#pragma once
// What the gatepass-admin commands share: the station's application name from the branch
// parameter file (as the programs read it), confirmation before anything is overwritten, and
// printing.

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace gp::readers {
class ReaderBackend;
}

namespace gp::admin {

// Exit codes: 0 done, 1 failure, 2 bad usage, 3 kept what exists (the answer was no).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitKept = 3;

// Reads the first line of the branch parameter file into gAppName. Returns false (and says why)
// when the file is missing or unreadable.
bool loadApplicationName();
// The branch parameter file the commands read: the programs' fixed one, or another for tests.
QString branchParameterFile();
void setBranchParameterFileForTesting(const QString& path);

// Asks `question` on the terminal ("[y/N]"). `assumeYes` answers yes without asking; without a
// terminal the answer is no, so nothing is ever overwritten unasked.
bool confirm(const QString& question, bool assumeYes);

void out(const QString& text);
void err(const QString& text);

// Reads one line from standard input without echo when it is a terminal (for "--pwd -").
QString readSecretLine(const QString& prompt);

// The synopsis of each command, as its help and the general usage show it.
inline constexpr char kDemoDbUsage[] = "gatepass-admin demo-db [--folder DIR] [--name NAME] [--fingers DIR] [--yes]";
inline constexpr char kSetupUsage[] =
    "gatepass-admin setup --server S --db D [--db2 D2 --db3 D3] --uid U --pwd P|- [--yes]";
inline constexpr char kReaderUsage[] = "gatepass-admin reader --driver simulated|libfprint [--inbox DIR] "
                                       "[--fingers DIR] [--window 0|1] [--dpi N] | --list";
inline constexpr char kEnrolUsage[] = "gatepass-admin enrol --user NAME|--ao KODE [--images A B C D [--dpi N]]";
inline constexpr char kCheckUsage[] = "gatepass-admin check";
inline constexpr char kOptionsUsage[] = "gatepass-admin options [--set KEY=VALUE]... [--reset KEY]...";
inline constexpr char kAutostartUsage[] = "gatepass-admin autostart --on [--multi]|--off";

// Adds -h/--help to `parser` and parses `args`. Help is answered first, before any option is
// checked or anything is touched: the usage on standard output, exit code 0. A parse error is
// printed to standard error with exit code 2. Returns the exit code to end with, or nothing
// when the command goes on.
std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& args, const char* usage);

int demoDbCommand(const QStringList& args);
int setupCommand(const QStringList& args);
int readerCommand(const QStringList& args);
int enrolCommand(const QStringList& args);
int checkCommand(const QStringList& args);
int optionsCommand(const QStringList& args);
int autostartCommand(const QStringList& args);

// Reads the settings and opens the shared connection as the station's start-up does. False (after
// saying why) when the settings are incomplete or the connection fails.
bool connectLikeStation();

// The readers `backend` lists after waiting `waitMs` for them to open, as "name (serial)".
QStringList attachedReaders(readers::ReaderBackend& backend, int waitMs = 3000);

} // namespace gp::admin
