// A screen that keeps its type and does nothing else: the stand-in a test's
// screen loader builds for the screens around the ones under test.
#pragma once

#include "engine/screens/GameScreen.h"

namespace TestSupport {

class BlankScreen : public Tavrin::GameScreen {
public:
    explicit BlankScreen(unsigned int type) : GameScreen(type) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
};

} // namespace TestSupport
