// Replaces the global operator new and delete of the executable whose one
// source file includes this header, and counts the allocations made on a
// thread while it counts. Include it in one source file per executable only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace TestSupport {

namespace AllocationCountDetail {
inline thread_local bool tCounting = false;
inline std::atomic<long long> sCount{0};
__attribute__((noinline)) inline void note() { ++sCount; }
// Out of line, or g++ sees free() meet a pointer from operator new and warns.
__attribute__((noinline)) inline void release(void* memory) { std::free(memory); }
} // namespace AllocationCountDetail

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
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        std::abort();
    return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { TestSupport::AllocationCountDetail::release(memory); }
void operator delete[](void* memory) noexcept { TestSupport::AllocationCountDetail::release(memory); }
void operator delete(void* memory, std::size_t) noexcept { TestSupport::AllocationCountDetail::release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { TestSupport::AllocationCountDetail::release(memory); }
