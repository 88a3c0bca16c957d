/*
 * Swaps TZ for the object's lifetime; m_hadOne tells a variable that was unset from one that was
 * empty.
 */
#include "tests/support/ProcessTimeZone.h"

#include <QtGlobal>

#include <ctime>

namespace gp::test {

ProcessTimeZone::ProcessTimeZone(const char* zone) : m_saved(qgetenv("TZ")), m_hadOne(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ProcessTimeZone::~ProcessTimeZone()
{
    if (m_hadOne)
        qputenv("TZ", m_saved);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace gp::test
