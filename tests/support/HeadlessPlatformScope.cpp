/*
 * Starts the platform on construction and finalises it on destruction, but only if the start
 * returned 0.
 */
#include "support/HeadlessPlatformScope.h"

#include "platform/ovtv.h"

namespace TestSupport {

HeadlessPlatformScope::HeadlessPlatformScope(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"varno", "--headless"});
    // Pointers into the parameter's own strings, taken after the insert, which moves them, and
    // valid only until the constructor returns.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    mStarted = OVTV_SYSTEM_Initialize(static_cast<int>(argv.size()), argv.data(), nullptr) == 0;
}

HeadlessPlatformScope::~HeadlessPlatformScope()
{
    if (mStarted)
        OVTV_SYSTEM_Finalize();
}

void HeadlessPlatformScope::frames(unsigned count) const
{
    for (unsigned i = 0; i < count; ++i)
        OVTV_SYSTEM_Dispatch();
}

} // namespace TestSupport
