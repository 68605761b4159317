// The benchmarks' shared headless GL context, made current and set to the
// full screen with plain alpha blending; a run without GL is skipped.
#pragma once

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "support/GLContext.h"

#include <benchmark/benchmark.h>

namespace Bench {

inline bool prepareGLContext(benchmark::State& state)
{
    TestSupport::GLContext& context = TestSupport::GLContext::shared();
    if (!context.isCurrent()) {
        state.SkipWithError(context.failure().c_str());
        return false;
    }
    Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
    Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

} // namespace Bench
