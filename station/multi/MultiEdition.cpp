#include "station/multi/MultiEdition.h"

#include "screens/setup/formSETUP.h"
#include "station/multi/formFINGER.h"
#include "station/StartupErrors.h"
#include "ui/ModalOpener.h"

namespace gp::multi {

core::Edition edition()
{
    core::Edition e;
    e.threeDatabases = true;
    e.showSetup = [] {
        setup::formSETUP screen(setup::SetupVariant::multi());
        ui::ModalOpener::exec(&screen);
    };
    e.showStation = [] {
        formFINGER screen;
        screen.load();
        ui::ModalOpener::exec(&screen);
    };
    e.errorNumber = station::startupErrorNumber;
    return e;
}

} // namespace gp::multi
