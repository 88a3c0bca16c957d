#include "core/Globals.h"

namespace gp {

void resetGlobals()
{
    gAppName.clear();
    gLevel = kNoLevel;
    db::setSharedConnection(db::kSharedConnectionName);
}

} // namespace gp
