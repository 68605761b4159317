// Fixture for pixel tests that draw the pictures the build made: the pixel
// fixture with the built content in front of the file search and the GL state
// cache afresh. The including test executable defines VARNO_CONTENT_BUILD_DIR.
#pragma once

#include "support/PixelTest.h"
#include "support/ShippedContentScope.h"

#include <memory>

namespace TestSupport {

class ShippedPixelTest : public PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        if (HasFatalFailure())
            return;
        mContent.reset(new ShippedContentScope(VARNO_CONTENT_BUILD_DIR));
        freshStateCache();
    }
    void TearDown() override
    {
        mContent.reset();
        PixelTest::TearDown();
    }

private:
    std::unique_ptr<ShippedContentScope> mContent;
};

} // namespace TestSupport
