#pragma once
// All process-wide state in one include: gAppName, gLevel
// (core/settings/SessionGlobals.h) and the shared connection gConn() (core/db/SharedConnection.h).

#include "core/db/SharedConnection.h"
#include "core/settings/SessionGlobals.h"

namespace gp {

// Back to the state before start-up: empty strings, nobody identified, gConn the default name.
void resetGlobals();

} // namespace gp
