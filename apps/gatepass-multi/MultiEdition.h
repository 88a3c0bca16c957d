#pragma once
// What gatepass-multi hands to start-up: DBAR1 to DBAR3 read, no work tables at start-up (its
// station creates them in the database chosen on screen), the setup screen with three database
// fields and no default password, and the three-database station screen.
//
//   return gp::core::mdlMAIN(gp::apps::multiEdition());

#include "core/Startup.h"

namespace gp::apps {

core::Edition multiEdition();

} // namespace gp::apps
