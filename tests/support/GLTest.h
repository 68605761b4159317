// Base fixture for tests that draw: makes the shared headless context
// current, stops the test when there is none, and starts every test with GL
// and the state cache's record in one known state, whatever ran before.
#pragma once

#include "engine/graphics/GraphicsGL.h"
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
        if (mStartFromKnownState)
            startFromKnownState();
    }

    // GL back to a new context's state, then a new record, which puts GL
    // into the state it remembers; its viewport is told what GL has.
    void startFromKnownState()
    {
        gl().resetState();
        Tavrin::GraphicsGL::State& state = Tavrin::GraphicsGL::getState();
        state = Tavrin::GraphicsGL::State();
        int32_t const viewport[4] = {0, 0, GLContext::WIDTH, GLContext::HEIGHT};
        for (int i = 0; i < 4; ++i)
            state.viewport[i] = viewport[i];
    }

    GLContext& gl() { return GLContext::shared(); }

    // Off for tests that must see the record built for the first time.
    bool mStartFromKnownState = true;
};

} // namespace TestSupport
