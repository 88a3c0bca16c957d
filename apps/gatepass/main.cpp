// gatepass: the full station. Start-up runs the setup screen when needed and then the station
// screen; the administration screens hang off the station's Register button.
#include "AdminHooks.h"
#include "core/Startup.h"
#include "fingerprint/readers/window/SimulatedReaderWindow.h"
#include "station/GatepassEdition.h"
#include "util/Log.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// The station takes no options; --help is answered before Qt starts, so it needs no display (the man page is
// made from it).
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
  -h, --help  show this help and exit
)";

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gatepass"));
    gp::log::install(QStringLiteral("gatepass"));
    gp::readers::SimulatedReaderWindow::install();
    gp::apps::installAdminScreens(gp::station::AdminScreens::installed());
    return gp::core::mdlMAIN(gp::station::gatepassEdition());
}
