// What the results pop-up's files share: its message category, the maker of
// callbacks, the colour and size helpers, the text lookup and the text setter.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/TextManager.h"
#include "engine/core/Vector2.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Varno::detail::popup {

constexpr Tavrin::MessageCategory kCategory = 16;

// The object goes in as a plain pointer, so whoever registers the callback must see that the
// object is still alive when it fires. The cast hands callers the base type that the engine's
// calls take.
template <class T>
Tavrin::SharedPtr<Tavrin::Callback> memberCallback(T* object, void (T::*method)(void*))
{
    return Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<Tavrin::MemberCallback<T>>(new Tavrin::MemberCallback<T>(object, method)));
}

inline float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Takes a value on the 0 to 255 scale, drops its fraction and then limits it: 127.9 gives 127, 300
// gives 255 and -4 gives 0.
inline uint8_t channel(float v)
{
    int const value = static_cast<int>(v);
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}

inline Tavrin::Color scaled(Tavrin::Color const& colour, float factor)
{
    return Tavrin::Color(channel(float(colour.r) * factor), channel(float(colour.g) * factor),
                         channel(float(colour.b) * factor), channel(float(colour.a) * factor));
}

// The sign of the scale is kept: a widget mirrored by a negative scale yields a negative size.
inline Tavrin::Vector2 drawnSize(Tavrin::Widget const* widget)
{
    Tavrin::Vector2 const scale = widget->getLocalScale();
    return Tavrin::Vector2(scale.x * widget->getBaseSize().x, scale.y * widget->getBaseSize().y);
}

inline std::string text(std::string const& id)
{
    return Tavrin::TextManager::getString(id);
}

// An unchanged text is left alone, so a counter that has stopped costs no re-measure.
inline void setWidgetText(Tavrin::Widget* widget, char const* value)
{
    // A button also gets its font refitted after a change of text, which a label does not. Any
    // other kind of widget, or a null one, matches neither cast and is left as it is.
    if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget)) {
        if (label->getText() != value)
            label->setText(value);
    } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget)) {
        if (button->getText() == value)
            return;
        button->setText(value);
        button->_resizeFont();
    }
}

inline void setWidgetText(Tavrin::Widget* widget, std::string const& value)
{
    setWidgetText(widget, value.c_str());
}

} // namespace Varno::detail::popup
