// Stand-in for the editor's object select.
#include "game/screens/editor/Screen_EditorObjectSelect.h"

namespace Varno {

Screen_EditorObjectSelect::Screen_EditorObjectSelect() : StandInScreen(511, "Screen_EditorObjectSelect", Tavrin::Color(50, 90, 30)) {}

} // namespace Varno
