// A plain screen for tests of the screens around it: it records its type,
// keeps the parameters it was pushed with and draws a picture of its own
// colour, with a bright square where the pointer last touched so input can be
// seen to reach it.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"
#include "game/app/ZephScreen.h"

#include <string>

namespace TestSupport {

class ProbeScreen : public Varno::ZephScreen {
public:
    // Pixels a side.
    static float const SQUARE_SIZE;
    static Tavrin::Color const SQUARE_COLOUR;

    ProbeScreen(unsigned int screenType, char const* className, Tavrin::Color const& colour);

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void touchDown(int finger, Tavrin::Vector2 position) override;
    void touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition) override;
    void touchUp(int finger, Tavrin::Vector2 position) override;
    // Says so on the platform's debug log, which the end-to-end checks read.
    void backKeyPressed() override;

    std::string const& className() const { return mClassName; }
    Tavrin::Color const& colour() const { return mColour; }
    Tavrin::PropertyList const& properties() const { return mProperties; }

private:
    void _touched(Tavrin::Vector2 const& position);

    std::string mClassName;
    Tavrin::Color mColour;
    Tavrin::PropertyList mProperties;
    // Screen pixels, origin top left; meaningful once mTouched is set.
    Tavrin::Vector2 mTouchPoint;
    bool mTouched = false;
};

} // namespace TestSupport
