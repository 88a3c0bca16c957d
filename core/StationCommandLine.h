#pragma once

#include <optional>

namespace gp::core {

// A station's command line, read before Qt starts, so that it needs no display. -h/--help prints `help` and
// -v/--version the program's version, both to standard output, ending with 0. Qt's own options (-platform,
// -style, -geometry, ...) pass through to the application. Anything else, an argument included, prints the error
// and the usage to standard error and ends with 2. Returns the exit code to end with, or nothing when the
// station starts.
std::optional<int> readStationCommandLine(int argc, const char* const* argv, const char* program, const char* help);

} // namespace gp::core
