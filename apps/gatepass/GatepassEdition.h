#pragma once
// What gatepass hands to start-up: DBAR1 read, the work tables created when missing, the setup
// screen with one database field and the configured default password, and the station screen.
// The administration screens behind Register are the program's own (station::AdminScreens).
//
//   return gp::core::mdlMAIN(gp::apps::gatepassEdition());

#include "core/Startup.h"

namespace gp::apps {

core::Edition gatepassEdition();

} // namespace gp::apps
