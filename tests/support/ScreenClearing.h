// Empties the screen manager the way the program leaves it: every transition
// deleted, every screen popped through the manager (each gets its exit), and
// no change left queued.
#pragma once

namespace TestSupport {

void clearScreens();

} // namespace TestSupport
