#include "AdminHooks.h"

namespace gp::apps {

void installAdminScreens(station::AdminScreens& hooks)
{
    // User maintenance and AO enrolment are wired here as their screens join the program.
    hooks.userMaintenance = nullptr;
    hooks.aoEnrolment = nullptr;
}

} // namespace gp::apps
