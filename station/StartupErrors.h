#pragma once
// Error numbers the start-up handler knows, for failures raised by the station's layers.

#include <exception>

namespace gp::station {

// 430 for reader software of a version the program cannot drive (e.g. an incompatible libfprint),
// 0 for everything else. Pass it as core::Edition::errorNumber.
int startupErrorNumber(const std::exception& error);

} // namespace gp::station
