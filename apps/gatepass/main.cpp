// gatepass: the full station. Start-up runs the setup screen when needed and then the station
// screen; the administration screens hang off the station's Register button.
#include "core/Startup.h"
#include "screens/setup/formSETUP.h"
#include "station/AdminScreens.h"
#include "station/StartupErrors.h"
#include "station/formFINGER.h"
#include "ui/ModalOpener.h"

#include <QApplication>

#include "AdminHooks.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gatepass"));

    gp::apps::installAdminScreens(gp::station::AdminScreens::installed());

    gp::core::Edition edition;
    edition.showSetup = [] {
        gp::setup::formSETUP screen(gp::setup::SetupVariant::gatepass());
        gp::ui::ModalOpener::exec(&screen);
    };
    edition.showStation = [] {
        gp::station::formFINGER screen;
        screen.load();
        gp::ui::ModalOpener::exec(&screen);
    };
    edition.errorNumber = gp::station::startupErrorNumber;
    return gp::core::mdlMAIN(edition);
}
