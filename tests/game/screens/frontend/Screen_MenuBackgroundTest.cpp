// The menu background stand-in: the slides it is asked for and the one it
// starts itself when pushed with a direction and a duration.
#include "game/screens/frontend/Screen_MenuBackground.h"

#include "engine/core/PropertyList.h"

#include <gtest/gtest.h>

namespace {

using Tavrin::Property;
using Tavrin::Vector2;
using Varno::Screen_MenuBackground;

TEST(Screen_MenuBackgroundTest, StartsItsOwnSlideOnlyWithDirectionAndDuration)
{
    struct Case {
        char const* name;
        bool direction;
        bool duration;
        size_t slides;
    };
    for (Case const c : {Case{"both", true, true, 1}, Case{"direction only", true, false, 0},
                         Case{"duration only", false, true, 0}, Case{"neither", false, false, 0}}) {
        SCOPED_TRACE(c.name);
        Screen_MenuBackground background;
        Tavrin::PropertyList list;
        if (c.direction)
            list.setValueForKey("AnimateDirection", Property(Vector2(0, 1)));
        if (c.duration)
            list.setValueForKey("AnimateDuration", Property(0.5f));
        background.loadPropertyList(list);
        ASSERT_EQ(c.slides, background.animations().size());
        EXPECT_EQ(519u, background.getName());
        if (c.slides == 0)
            continue;
        EXPECT_EQ(Vector2(0, 1), background.animations()[0].direction);
        EXPECT_FLOAT_EQ(0.5f, background.animations()[0].duration);
        EXPECT_TRUE(background.animations()[0].flag);
    }
}

TEST(Screen_MenuBackgroundTest, KeepsTheSlidesItIsAskedFor)
{
    Screen_MenuBackground background;
    background.animate(Vector2(0, -1), 1.0f, false);
    ASSERT_EQ(1u, background.animations().size());
    EXPECT_EQ(Vector2(0, -1), background.animations()[0].direction);
    EXPECT_FALSE(background.animations()[0].flag);
}

} // namespace
