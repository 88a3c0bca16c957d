/*
 * Holds the process's single set of hooks, created on first use.
 */
#include "station/AdminScreens.h"

namespace gp::station {

AdminScreens& AdminScreens::installed()
{
    static AdminScreens hooks;
    return hooks;
}

} // namespace gp::station
