#include "AdminHooks.h"

#include "ui/ModalOpener.h"
#include "users/formUSER.h"

namespace gp::apps {

void installAdminScreens(station::AdminScreens& hooks)
{
    hooks.userMaintenance = [](QWidget* parent) {
        formUSER screen(parent);
        ui::ModalOpener::exec(&screen);
    };
    // AO enrolment is wired here once its screen joins the program.
    hooks.aoEnrolment = nullptr;
}

} // namespace gp::apps
