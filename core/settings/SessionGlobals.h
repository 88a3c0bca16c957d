#pragma once
// Process-wide values filled by start-up and read everywhere (one thread, no locking).
// Include "core/Globals.h" rather than this file; it also brings the shared connection.

#include <QString>

namespace gp {

extern QString gAppName; // first line of the branch parameter file: names the settings store
// Level of the operator last identified at the station (0 = most senior). Until someone is
// identified it is kNoLevel, the level of no rights, which is junior to every real level (0-4), so no right follows
// from it. A Finance user whose stored level is empty counts as kNoLevel too.
inline constexpr int kNoLevel = 9;
extern int gLevel;

} // namespace gp
