// Stand-in for the editor's object editor until it is built: records type 510 and draws a
// plain picture of its own colour.
#pragma once

#include "engine/core/Vector2.h"
#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_EditorObjectEditor : public StandInScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 510;

    Screen_EditorObjectEditor();

    // The view the level editor follows while it draws the level underneath.
    Tavrin::Vector2 getCamPos() const { return mCamPos; }
    Tavrin::Vector2 getCamSize() const { return mCamSize; }

private:
    Tavrin::Vector2 mCamPos;
    Tavrin::Vector2 mCamSize;
};

} // namespace Varno
