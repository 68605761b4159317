// Stand-in for the editor's object editor.
#include "game/screens/editor/Screen_EditorObjectEditor.h"

namespace Varno {

Screen_EditorObjectEditor::Screen_EditorObjectEditor() : StandInScreen(510, "Screen_EditorObjectEditor", Tavrin::Color(90, 50, 30)) {}

} // namespace Varno
