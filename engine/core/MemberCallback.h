// A callback bound to one member function of one receiver, the usual way an
// object asks to be told when a file, load or event completes.
#pragma once

#include "engine/core/Callback.h"

namespace Tavrin {

template <class T>
class MemberCallback : public Callback {
public:
    typedef void (T::*Method)(void*);

    // The receiver is neither owned nor tracked: it must outlive every invoke.
    MemberCallback(T* object, Method method) : Callback(nullptr), mObject(object), mMethod(method) {}
    ~MemberCallback() override {}

    // A virtual method is dispatched on the receiver's class at the time of the call.
    void invoke(void* parameters) override
    {
        if (mMethod != nullptr && mObject != nullptr)
            (mObject->*mMethod)(parameters);
    }

protected:
    T* mObject;
    Method mMethod;
};

} // namespace Tavrin
