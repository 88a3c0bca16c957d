/*
 * Defines the session's shared values: no store name, no rights yet.
 */
#include "core/settings/SessionGlobals.h"

namespace gp {

QString gAppName;
int gLevel = kNoLevel;

} // namespace gp
