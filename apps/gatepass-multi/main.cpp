// gatepass-multi: the key station that works in one of three finance databases chosen on screen.
// It carries the setup screen and the station only; administration stays with gatepass.
#include "core/Startup.h"
#include "screens/setup/formSETUP.h"
#include "station/MultiStationScreen.h"
#include "station/StartupErrors.h"
#include "ui/ModalOpener.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gatepass-multi"));

    gp::core::Edition edition;
    edition.threeDatabases = true;
    edition.showSetup = [] {
        gp::setup::formSETUP setup(gp::setup::SetupVariant::multi());
        gp::ui::ModalOpener::exec(&setup);
    };
    edition.showStation = [] {
        gp::multi::formFINGER station;
        station.load();
        gp::ui::ModalOpener::exec(&station);
    };
    edition.errorNumber = gp::station::startupErrorNumber;
    return gp::core::mdlMAIN(edition);
}
