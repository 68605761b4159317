// Records the GL state, array-pointer and draw calls of a test executable
// linked with the GL call wrappers (varno_record_gl_calls in
// tests/CMakeLists.txt), so a test sees exactly which calls reached GL. Each
// call still goes on to GL.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace TestSupport {

class GLCallLog {
public:
    // Records from construction to destruction; one log at a time.
    GLCallLog();
    ~GLCallLog();

    // "glEnable(0xbe2)": the name and every argument in hex.
    static std::string call(char const* name, std::initializer_list<unsigned long> arguments);
    // Calls of the named function among those recorded.
    size_t count(std::string const& name) const;

    // While set, glGetString(GL_EXTENSIONS) answers this list (null included)
    // instead of the driver's.
    void fakeExtensions(char const* list);

    std::vector<std::string> mCalls;
    bool mFakingExtensions = false;
    char const* mExtensions = nullptr;
};

} // namespace TestSupport
