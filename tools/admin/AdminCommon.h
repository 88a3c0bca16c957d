#pragma once
// What the gatepass-admin commands share: the station's application name from the branch
// parameter file (as the programs read it), confirmation before anything is overwritten, and
// printing.

#include <QString>
#include <QStringList>

namespace gp::admin {

// Exit codes: 0 done, 1 failure, 2 bad usage, 3 kept what exists (the answer was no).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitKept = 3;

// Reads the first line of the branch parameter file into gAppName. Returns false (and says why)
// when the file is missing or unreadable.
bool loadApplicationName();

// Asks `question` on the terminal ("[y/N]"). `assumeYes` answers yes without asking; without a
// terminal the answer is no, so nothing is ever overwritten unasked.
bool confirm(const QString& question, bool assumeYes);

void out(const QString& text);
void err(const QString& text);

// Reads one line from standard input without echo when it is a terminal (for "--pwd -").
QString readSecretLine(const QString& prompt);

int demoDbCommand(const QStringList& args);
int setupCommand(const QStringList& args);
int readerCommand(const QStringList& args);

} // namespace gp::admin
