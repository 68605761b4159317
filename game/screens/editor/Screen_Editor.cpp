// Stand-in for the level editor.
#include "game/screens/editor/Screen_Editor.h"

namespace Varno {

Screen_Editor::Screen_Editor() : StandInScreen(508, "Screen_Editor", Tavrin::Color(50, 30, 70)) {}

} // namespace Varno
