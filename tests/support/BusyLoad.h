// Keeps the cores the process may use, or a few of them, busy while it lives:
// one thread per core spinning until the load is dropped or its time bound
// passes, so a test can show that what it checks does not depend on how busy
// the machine is.
#pragma once

#include "engine/core/Noncopyable.h"

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

namespace TestSupport {

class BusyLoad : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    // The spinning threads stop by themselves after maxSeconds at the latest.
    // With cores above 0, the load keeps to that many of the cores the process
    // may use, one thread pinned to each, and the calling thread, with every
    // program it starts, keeps to the same cores until the load is dropped: a
    // machine of that many cores, all of them busy, without the spinning taking
    // the rest of the machine from whatever else runs on it.
    explicit BusyLoad(double maxSeconds = 600.0, unsigned cores = 0);
    ~BusyLoad();

    unsigned threads() const { return static_cast<unsigned>(mThreads.size()); }
    // Turns of the spinning loops so far, all threads together.
    unsigned long long turns() const { return mTurns.load(); }

    // VARNO_BUSY_LOAD=1 in the environment: the end-to-end fixtures run under a BusyLoad.
    static bool requested();

private:
    std::atomic<bool> mStop{false};
    std::atomic<unsigned long long> mTurns{0};
    std::vector<std::thread> mThreads;
    // The calling thread's cores before it was confined, to give back.
    bool mConfined = false;
    cpu_set_t mCallerCores;
};

} // namespace TestSupport
