// A completion target for deferred work: it takes one untyped parameter record
// whose type the calling service defines, and may wrap a free function.
#pragma once

namespace Tavrin {

class Callback {
public:
    typedef void (*Function)(void*);

    explicit Callback(Function function = nullptr) : mFunction(function) {}
    // Virtual so that a shared pointer to the base deletes a bound member callback whole.
    virtual ~Callback() {}

    // The record lives only during the call; a null function makes this a no-op.
    virtual void invoke(void* parameters)
    {
        if (mFunction != nullptr)
            mFunction(parameters);
    }

protected:
    Function mFunction;
};

} // namespace Tavrin
