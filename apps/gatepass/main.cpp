// gatepass: the full station. Start-up runs the setup screen when needed and then the station
// screen; the administration screens hang off the station's Register button.
#include "AdminHooks.h"
#include "apps/gatepass/GatepassEdition.h"
#include "core/Startup.h"
#include "core/StationCommandLine.h"
#include "fingerprint/readers/window/SimulatedReaderWindow.h"
#include "util/Log.h"

#include <QApplication>

namespace {

// The command line is read before Qt starts, so it needs no display (the man page is made from this help).
constexpr const char* kHelp = R"(Usage: gatepass
The fingerprint access-key station of a branch, with its administration screens.

Staff touch the fingerprint reader and receive the day's access key; account
officers are recorded as served. After the touch of an Admin, Regional or
Manager user, Register opens user maintenance (Finance) or AO fingerprint
enrolment (Marketing).

The branch name is the first line of /etc/PARAMCAB.TXT. The connection and
reader settings are kept under it for each user: gatepass-admin setup and
gatepass-admin reader write them, and the setup screen opens while they are
incomplete.

Options:
  -h, --help     show this help and exit
  -v, --version  show the version and exit
Qt's own options, such as -platform and -style, are taken as well.
)";

} // namespace

int main(int argc, char** argv)
{
    if (const auto exitCode = gp::core::readStationCommandLine(argc, argv, "gatepass", kHelp))
        return *exitCode;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gatepass"));
    gp::log::install(QStringLiteral("gatepass"));
    gp::readers::SimulatedReaderWindow::install();
    gp::apps::installAdminScreens(gp::station::AdminScreens::installed());
    return gp::core::mdlMAIN(gp::apps::gatepassEdition());
}
