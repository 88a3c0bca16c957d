/*
 * Passes the screens' shared questions on to the functions that answer them, and holds no state of
 * its own.
 */
#include "core/settings/pfiUTILS.h"

#include "core/settings/StationSettings.h"
#include "util/TextHelpers.h"

namespace gp {

pfiUTILS& pfiUTILS::instance()
{
    static pfiUTILS utils;
    return utils;
}

bool pfiUTILS::isSetUp() const
{
    return settings::isSetUp();
}

QVariant pfiUTILS::getNonNull(const QVariant& value, const QVariant& fallback) const
{
    return mdlUTILS::getNonNull(value, fallback);
}

} // namespace gp
