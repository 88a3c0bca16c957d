#include "core/Globals.h"

namespace gp {

void resetGlobals()
{
    gAppName.clear();
    gUID.clear();
    gPWD.clear();
    gDB.clear();
    gDB2.clear();
    gDB3.clear();
    gLevel = kNoLevel;
    db::setSharedConnection(db::kSharedConnectionName);
}

} // namespace gp
