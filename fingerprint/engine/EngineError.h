#pragma once

#include <stdexcept>

namespace gp::engine {

// Raised for input the engine cannot use at all (unreadable file, undecodable bytes, bad arguments).
// A readable but useless scan is not an error: extract() flags it as poor instead.
class EngineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace gp::engine
