// Base fixture for tests that draw: makes the shared headless context
// current and stops the test when there is none.
#pragma once

#include "support/GLContext.h"

#include <gtest/gtest.h>

namespace TestSupport {

class GLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GLContext& context = GLContext::shared();
        ASSERT_TRUE(context.isCurrent()) << context.failure();
        ASSERT_EQ("", context.failure());
    }

    GLContext& gl() { return GLContext::shared(); }
};

} // namespace TestSupport
