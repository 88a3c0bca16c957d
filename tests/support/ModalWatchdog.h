#pragma once
// Every test program runs a watchdog (installed by the shared main()): a modal window that
// waits for input longer than the limit (10 s) fails the running test and is closed, so a
// screen opened without a ModalOpener handler cannot hang the suite.

namespace gp::test {

void installModalWatchdog();
// Milliseconds a modal window may wait before the watchdog steps in.
void setModalWatchdogLimit(int ms);
int modalWatchdogLimit();

} // namespace gp::test
