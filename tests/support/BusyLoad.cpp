/*
 * Spins one thread on each chosen core until a stop flag or a deadline ends it. The constructor
 * picks the cores, confines the calling thread if asked to, and then starts the threads. The
 * destructor raises the flag, joins the threads and gives the caller its cores back.
 */
#include "support/BusyLoad.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace TestSupport {

namespace {

// The cores this process may run on (a run under taskset gets fewer than the
// machine has): one spinning thread more than those only takes time from the test.
std::vector<int> usableCores()
{
    std::vector<int> cores;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set))
                cores.push_back(cpu);
        }
    }
    // Entries of -1 stand for cores that cannot be pinned. hardware_concurrency() may return 0, so
    // at least one entry is added and chosen[0] in the constructor exists.
    if (cores.empty()) {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            cores.push_back(-1);
    }
    return cores;
}

} // namespace

BusyLoad::BusyLoad(double maxSeconds, unsigned cores)
{
    std::vector<int> chosen = usableCores();
    bool const pinned = cores > 0 && chosen[0] >= 0;
    // Asking for more cores than are usable keeps them all.
    if (cores > 0 && cores < chosen.size())
        chosen.resize(cores);
    if (pinned) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : chosen)
            CPU_SET(cpu, &set);
        // Both calls must succeed, so the destructor never restores a mask that was not read.
        mConfined = sched_getaffinity(0, sizeof(mCallerCores), &mCallerCores) == 0 &&
                    sched_setaffinity(0, sizeof(set), &set) == 0;
    }
    auto const end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(maxSeconds));
    for (int cpu : chosen)
        mThreads.emplace_back([this, end, cpu, pinned] {
            if (pinned) {
                cpu_set_t own;
                CPU_ZERO(&own);
                CPU_SET(cpu, &own);
                sched_setaffinity(0, sizeof(own), &own);
            }
            // volatile keeps the compiler from dropping a loop whose result nobody reads.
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
    // A std::thread destroyed while still joinable ends the program, so each is joined here.
    for (std::thread& thread : mThreads)
        thread.join();
    if (mConfined)
        sched_setaffinity(0, sizeof(mCallerCores), &mCallerCores);
}

bool BusyLoad::requested()
{
    char const* value = std::getenv("VARNO_BUSY_LOAD");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace TestSupport
