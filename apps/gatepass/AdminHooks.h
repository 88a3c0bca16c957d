#pragma once
// The administration screens gatepass carries behind the station's Register button: user
// maintenance with "Finance" chosen, AO enrolment with "Marketing". Header-only, so the
// program's end-to-end tests install exactly the same hooks.

#include "fingerprint/screens/formREGFINGERAO.h"
#include "station/AdminScreens.h"
#include "ui/ModalOpener.h"
#include "users/formUSER.h"

namespace gp::apps {

inline void installAdminScreens(station::AdminScreens& hooks)
{
    hooks.userMaintenance = [](QWidget* parent) {
        users::formUSER screen(parent);
        ui::ModalOpener::exec(&screen);
    };
    hooks.aoEnrolment = [](QWidget* parent) {
        fingerprint::formREGFINGERAO screen(parent);
        ui::ModalOpener::exec(&screen);
    };
}

} // namespace gp::apps
