// gatepass-multi: the key station that works in one of three finance databases chosen on screen.
// It carries the setup screen and the station only; administration stays with gatepass.
#include "apps/gatepass-multi/MultiEdition.h"
#include "core/Startup.h"
#include "core/StationCommandLine.h"
#include "fingerprint/readers/window/SimulatedReaderWindow.h"
#include "util/Log.h"

#include <QApplication>

namespace {

// The command line is read before Qt starts, so it needs no display (the man page is made from this help).
constexpr const char* kHelp = R"(Usage: gatepass-multi
The fingerprint access-key station for three finance databases, without
administration screens.

Staff touch the fingerprint reader and receive the day's access key in the
finance database chosen on screen with AR/1, AR/2 or AR/3 (settings DBAR1 to
DBAR3). A key not yet taken up is withdrawn after five idle minutes and when
the station closes.

The branch name is the first line of /etc/PARAMCAB.TXT. The connection and
reader settings are kept under it for each user: gatepass-admin setup (with
--db2 and --db3) and gatepass-admin reader write them, and the setup screen
opens while they are incomplete.

Options:
  -h, --help     show this help and exit
  -v, --version  show the version and exit
Qt's own options, such as -platform and -style, are taken as well.
)";

} // namespace

int main(int argc, char** argv)
{
    if (const auto exitCode = gp::core::readStationCommandLine(argc, argv, "gatepass-multi", kHelp))
        return *exitCode;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gatepass-multi"));
    gp::log::install(QStringLiteral("gatepass-multi"));
    gp::readers::SimulatedReaderWindow::install();
    return gp::core::mdlMAIN(gp::apps::multiEdition());
}
