// Stand-in for the editor's level select.
#include "game/screens/editor/Screen_EditorLevelSelect.h"

namespace Varno {

Screen_EditorLevelSelect::Screen_EditorLevelSelect() : StandInScreen(509, "Screen_EditorLevelSelect", Tavrin::Color(30, 50, 90)) {}

} // namespace Varno
