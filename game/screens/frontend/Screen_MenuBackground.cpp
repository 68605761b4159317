// Stand-in for the menu background.
#include "game/screens/frontend/Screen_MenuBackground.h"

namespace Varno {

Screen_MenuBackground::Screen_MenuBackground()
    : StandInScreen(519, "Screen_MenuBackground", Tavrin::Color(15, 35, 80))
{
}

void Screen_MenuBackground::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    StandInScreen::loadPropertyList(parameters);
    Tavrin::Property const* direction = parameters.getValueForKey("AnimateDirection");
    Tavrin::Property const* duration = parameters.getValueForKey("AnimateDuration");
    if (direction != nullptr && duration != nullptr)
        animate(direction->asVector2(), duration->asFloat(), true);
}

void Screen_MenuBackground::animate(Tavrin::Vector2 const& direction, float duration, bool flag)
{
    mAnimations.push_back(Animation{direction, duration, flag});
}

} // namespace Varno
