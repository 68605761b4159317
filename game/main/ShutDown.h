// The program's last steps, in order, each printed to the platform's debug
// log: the graphics released, the default cursor, every sound stopped, the
// media and the platform finalised, the stack limit put back.
#pragma once

#include <sys/resource.h>

namespace Varno {

// originalStackLimit: the limits read at start, whose soft value comes back;
// null when they could not be read. The steps' results are not examined.
void shutDown(rlimit const* originalStackLimit);

} // namespace Varno
