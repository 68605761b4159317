// Stand-in for the editor's object select until it is built: records type 511 and draws a
// plain picture of its own colour.
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_EditorObjectSelect : public StandInScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 511;

    Screen_EditorObjectSelect();

    // The level editor clears it when it replaces the palette itself.
    void setCloseAfterPick(bool close) { mCloseAfterPick = close; }
    bool getCloseAfterPick() const { return mCloseAfterPick; }

private:
    bool mCloseAfterPick = true;
};

} // namespace Varno
