#include "core/settings/pfiUTILS.h"

#include "core/settings/pfiPARM.h"
#include "util/TextHelpers.h"

namespace gp {

pfiUTILS& pfiUTILS::instance()
{
    static pfiUTILS utils;
    return utils;
}

bool pfiUTILS::isSetUp() const
{
    return !pfiPARM::instance().getRParm(QStringLiteral("COMPLETE"), QString()).isEmpty();
}

QVariant pfiUTILS::getNonNull(const QVariant& value, const QVariant& fallback) const
{
    return mdlUTILS::getNonNull(value, fallback);
}

} // namespace gp
