// Holds a test's operator new to a number of bytes above what it holds when
// the ceiling is set: a request past it ends the process with a line saying
// so, before a runaway allocation takes the machine. Defined by
// support/AllocationCount.h, which the executable includes in one source.
#pragma once

#include "engine/core/Noncopyable.h"

namespace TestSupport {

class MemoryCeiling : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    explicit MemoryCeiling(long long allowance);
    ~MemoryCeiling();
};

} // namespace TestSupport
