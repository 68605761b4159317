// Puts texts and subtitles into the text manager the way the game does, by
// reading a tab-separated table through the file manager, from a folder of
// its own in front of the others. The current language stays as it is.
#pragma once

#include "engine/core/TextManager.h"

#include <map>
#include <string>

namespace TestSupport {

// Each id gets its text in the language; other ids and languages stay.
void addTexts(Tavrin::Language language, std::map<std::string, std::string> const& texts);
// The subtitle of one voice line, spoken by speaker.
void addSubtitle(Tavrin::Language language, std::string const& id, std::string const& text,
                 std::string const& speaker);

} // namespace TestSupport
