/*
 * Renders every screen into the shared GL context and copies the pixels row by row into a second
 * buffer in reverse order, borrowing the manager's static layer count for the one draw.
 */
#include "support/ScreenFrame.h"

#include "engine/screens/ScreenManager.h"
#include "support/GLContext.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstddef>

namespace TestSupport {

std::vector<uint8_t> drawScreenFrame()
{
    // Screens draw their widgets on layer 1.
    unsigned int const layers = Tavrin::ScreenManager::mLayerCount;
    Tavrin::ScreenManager::mLayerCount = 2;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DRAW_ALL);
    Tavrin::ScreenManager::mLayerCount = layers;
    int const width = GLContext::WIDTH;
    int const height = GLContext::HEIGHT;
    std::vector<uint8_t> const frame = GLContext::shared().readPixels(0, 0, width, height);
    // GL gives the rows bottom first.
    std::vector<uint8_t> flipped(frame.size());
    size_t const row = size_t(width) * 4;
    // With a height of 4, row 0 is copied to row 3 and row 3 to row 0.
    for (int y = 0; y < height; ++y)
        std::copy(frame.begin() + y * row, frame.begin() + (y + 1) * row, flipped.begin() + (height - 1 - y) * row);
    return flipped;
}

} // namespace TestSupport
