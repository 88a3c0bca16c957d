// gatepass: the full station. Start-up runs the setup screen when needed and then the station
// screen; the administration screens hang off the station's Register button.
#include "AdminHooks.h"
#include "core/Startup.h"
#include "fingerprint/readers/window/SimulatedReaderWindow.h"
#include "station/GatepassEdition.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gatepass"));
    gp::readers::SimulatedReaderWindow::install();
    gp::apps::installAdminScreens(gp::station::AdminScreens::installed());
    return gp::core::mdlMAIN(gp::station::gatepassEdition());
}
