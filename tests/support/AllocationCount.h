// Replaces the global operator new and delete of the executable whose one
// source file includes this header, and counts the allocations made on a
// thread while it counts. Include it in one source file per executable only;
// it also defines the memory ceiling of support/MemoryCeiling.h.
#pragma once

#include "support/MemoryCeiling.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace TestSupport {

namespace AllocationCountDetail {
inline thread_local bool tCounting = false;
inline std::atomic<long long> sCount{0};
// The bytes operator new holds, and the most it may hold (0: no limit).
inline std::atomic<long long> sHeld{0};
inline std::atomic<long long> sCeiling{0};
__attribute__((noinline)) inline void note() { ++sCount; }
// Out of line, or g++ sees free() meet a pointer from operator new and warns.
__attribute__((noinline)) inline void release(void* memory)
{
    if (memory != nullptr)
        sHeld.fetch_sub((long long)malloc_usable_size(memory), std::memory_order_relaxed);
    std::free(memory);
}
__attribute__((noinline)) inline void checkCeiling(std::size_t size)
{
    long long const ceiling = sCeiling.load(std::memory_order_relaxed);
    if (ceiling > 0 && sHeld.load(std::memory_order_relaxed) + (long long)size > ceiling) {
        std::fprintf(stderr, "MemoryCeiling: a request of %zu bytes would pass the %lld bytes allowed\n", size,
                     ceiling);
        std::abort();
    }
}
} // namespace AllocationCountDetail

MemoryCeiling::MemoryCeiling(long long allowance)
{
    AllocationCountDetail::sCeiling = AllocationCountDetail::sHeld.load() + allowance;
}

MemoryCeiling::~MemoryCeiling() { AllocationCountDetail::sCeiling = 0; }

// Starts (from zero) or stops counting on the calling thread.
inline void countAllocations(bool on)
{
    if (on)
        AllocationCountDetail::sCount = 0;
    AllocationCountDetail::tCounting = on;
}

// Allocations counted since counting last started.
inline long long allocationCount() { return AllocationCountDetail::sCount.load(); }

} // namespace TestSupport

void* operator new(std::size_t size)
{
    if (TestSupport::AllocationCountDetail::tCounting)
        TestSupport::AllocationCountDetail::note();
    TestSupport::AllocationCountDetail::checkCeiling(size);
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        std::abort();
    TestSupport::AllocationCountDetail::sHeld.fetch_add((long long)malloc_usable_size(memory),
                                                        std::memory_order_relaxed);
    return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { TestSupport::AllocationCountDetail::release(memory); }
void operator delete[](void* memory) noexcept { TestSupport::AllocationCountDetail::release(memory); }
void operator delete(void* memory, std::size_t) noexcept { TestSupport::AllocationCountDetail::release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { TestSupport::AllocationCountDetail::release(memory); }
