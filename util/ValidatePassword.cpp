#include "util/ValidatePassword.h"

namespace gp {

bool ValidatePassword(const QString& password)
{
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!ok)
            return false;
    }
    return true;
}

} // namespace gp
