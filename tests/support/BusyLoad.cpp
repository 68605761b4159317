#include "support/BusyLoad.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace TestSupport {

namespace {

// The cores this process may run on (a run under taskset gets fewer than the
// machine has): one spinning thread more than those only takes time from the test.
unsigned usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

BusyLoad::BusyLoad(double maxSeconds)
{
    unsigned const cores = usableCores();
    auto const end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(maxSeconds));
    for (unsigned i = 0; i < cores; ++i)
        mThreads.emplace_back([this, end] {
            volatile double sink = 1.0;
            while (!mStop.load(std::memory_order_relaxed)) {
                for (int k = 0; k < 100000; ++k)
                    sink = sink * 1.0000001 + 1e-9;
                mTurns.fetch_add(1, std::memory_order_relaxed);
                if (std::chrono::steady_clock::now() >= end)
                    break;
            }
        });
}

BusyLoad::~BusyLoad()
{
    mStop = true;
    for (std::thread& thread : mThreads)
        thread.join();
}

bool BusyLoad::requested()
{
    char const* value = std::getenv("VARNO_BUSY_LOAD");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace TestSupport
