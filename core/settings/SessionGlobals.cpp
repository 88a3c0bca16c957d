#include "core/settings/SessionGlobals.h"

namespace gp {

QString gAppName;
QString gUID;
QString gPWD;
QString gDB;
QString gDB2;
QString gDB3;
int gLevel = kNoLevel;

} // namespace gp
