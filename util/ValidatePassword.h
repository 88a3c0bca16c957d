#pragma once

#include <QString>

namespace gp {

// The finance applications accept only plain ASCII letters and digits in an AO password.
bool ValidatePassword(const QString& password);

} // namespace gp
