// One line of text with the size it measured at, as the widgets keep the
// lines they lay out.
#pragma once

#include <string>

namespace Tavrin {

struct TextLineInfo {
    TextLineInfo() : mWidth(0.0f), mHeight(0.0f) {}
    TextLineInfo(std::string const& text, float width, float height) : mText(text), mWidth(width), mHeight(height) {}

    std::string mText;
    float mWidth;
    float mHeight;
};

} // namespace Tavrin
