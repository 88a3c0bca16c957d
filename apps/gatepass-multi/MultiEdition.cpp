/*
 * Builds the core::Edition that start-up works from for three databases; it only stores a flag and
 * callbacks, so no screen exists until one is called.
 */
#include "apps/gatepass-multi/MultiEdition.h"

#include "screens/setup/formSETUP.h"
#include "station/StartupErrors.h"
#include "station/StartupMessage.h"
#include "station/multi/formFINGER.h"
#include "ui/ModalOpener.h"

namespace gp::apps {

core::Edition multiEdition()
{
    core::Edition e;
    e.threeDatabases = true;
    e.showSetup = [] {
        setup::formSETUP screen(setup::SetupVariant::multi());
        ui::ModalOpener::exec(&screen);
    };
    e.showStation = [](const settings::StationSettings& settings) {
        multi::formFINGER screen(settings);
        // Filled before exec shows it; the screen is a local, gone once the callback returns.
        screen.load();
        ui::ModalOpener::exec(&screen);
    };
    e.errorNumber = station::startupErrorNumber;
    e.showMessage = station::showStartupMessage;
    return e;
}

} // namespace gp::apps
