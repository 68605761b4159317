// The engine's reference-counted owning pointer for shared resources and
// callbacks; the count lives in its own heap integer so any type can be held.
#pragma once

#include <cstdint>

namespace Tavrin {

template <class T>
class SharedPtr {
public:
    SharedPtr() : mObject(nullptr), mCount(nullptr) {}

    // Explicit so a raw pointer never gets a second counter by accident; wrap
    // an object once and make every further owner by copying or casting.
    explicit SharedPtr(T* object) : mObject(object), mCount(object != nullptr ? new int32_t(1) : nullptr) {}

    SharedPtr(SharedPtr const& other) : mObject(other.mObject), mCount(other.mCount)
    {
        if (mObject != nullptr)
            ++*mCount;
    }

    SharedPtr& operator=(SharedPtr const& other)
    {
        if (mObject == other.mObject)
            return *this;
        // Take the new object before letting the old one go: the other pointer
        // may live inside the old object (a chain stepping to its next link).
        T* oldObject = mObject;
        int32_t* oldCount = mCount;
        mObject = other.mObject;
        mCount = other.mCount;
        if (mObject != nullptr)
            ++*mCount;
        release(oldObject, oldCount);
        return *this;
    }

    ~SharedPtr() { release(mObject, mCount); }

    // No checks: dereferencing an empty pointer is the caller's fault.
    T* get() const { return mObject; }
    T& operator*() const { return *mObject; }
    T* operator->() const { return mObject; }
    bool isNull() const { return mObject == nullptr; }
    // Owners of the object, casts included; 0 for an empty pointer.
    int32_t getCount() const { return mCount != nullptr ? *mCount : 0; }

private:
    template <class Target, class Source>
    friend SharedPtr<Target> static_pointer_cast(SharedPtr<Source> const& source);

    // Joins an existing counter, as a cast does.
    SharedPtr(T* object, int32_t* count) : mObject(object), mCount(object != nullptr ? count : nullptr)
    {
        if (mObject != nullptr)
            ++*mCount;
    }

    static void release(T* object, int32_t* count)
    {
        if (object != nullptr && --*count == 0)
            destroy(object, count);
    }

    // Out of line: once inlined beside another owner's release, g++ cannot see
    // that the counter outlives it and warns of a use after free.
    __attribute__((noinline)) static void destroy(T* object, int32_t* count)
    {
        delete object;
        delete count;
    }

    T* mObject;
    int32_t* mCount;
};

// Unchecked conversion that shares the source's counter: to a base, or to a
// derived class the caller knows the object to be.
template <class Target, class Source>
SharedPtr<Target> static_pointer_cast(SharedPtr<Source> const& source)
{
    return SharedPtr<Target>(static_cast<Target*>(source.mObject), source.mCount);
}

} // namespace Tavrin
