/*
 * Builds the core::Edition for one database out of callbacks, each screen being created when its
 * callback runs and destroyed when it returns.
 */
#include "apps/gatepass/GatepassEdition.h"

#include "screens/setup/formSETUP.h"
#include "station/StartupErrors.h"
#include "station/StartupMessage.h"
#include "station/formFINGER.h"
#include "ui/ModalOpener.h"

namespace gp::apps {

core::Edition gatepassEdition()
{
    // Unlike multiEdition(), this leaves threeDatabases at whatever default core::Edition gives
    // it.
    core::Edition e;
    e.showSetup = [] {
        setup::formSETUP screen(setup::SetupVariant::gatepass());
        ui::ModalOpener::exec(&screen);
    };
    // The single-database station works on the connection start-up opened.
    e.showStation = [](const settings::StationSettings&) {
        station::formFINGER screen;
        screen.load();
        ui::ModalOpener::exec(&screen);
    };
    e.errorNumber = station::startupErrorNumber;
    e.showMessage = station::showStartupMessage;
    return e;
}

} // namespace gp::apps
