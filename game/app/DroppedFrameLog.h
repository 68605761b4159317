// Says that frames are being dropped because their drawing failed: once for
// each kind of failure, so a fault that repeats every frame is one line.
#pragma once

#include <typeindex>
#include <vector>

namespace Varno {

class DroppedFrameLog {
public:
    // kind: the failure's type (typeid(void) when it is not known); what: its text, or null.
    // Returns true when this kind had not been reported before and a line was logged.
    bool report(std::type_index kind, char const* what);

private:
    std::vector<std::type_index> mReported;
};

} // namespace Varno
