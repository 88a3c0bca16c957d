#pragma once

namespace gp::test {

// A loopback TCP port that was free a moment ago (nothing listens there), or 0 when none could be had.
int freeLoopbackPort();

} // namespace gp::test
