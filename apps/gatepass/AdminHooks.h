#pragma once
// The administration screens gatepass carries behind the station's Register button.

#include "station/AdminScreens.h"

namespace gp::apps {

void installAdminScreens(station::AdminScreens& hooks);

} // namespace gp::apps
