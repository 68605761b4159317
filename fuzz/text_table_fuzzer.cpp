// Script and subtitle text tables of every language.
#include "FuzzFileSource.h"

#include "engine/core/TextManager.h"

// Reads the same table twice, as scripts for two languages and as subtitles with an empty language
// list. One fixed key is looked up after each load, whether or not the input contains it.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource::instance().serve("/Text/fuzz.tsv", data, size);
    std::vector<Tavrin::Language> const languages = {Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_FRENCH_PAL};
    Tavrin::TextManager::loadScriptFromTSV("/Text/fuzz.tsv", languages);
    Tavrin::TextManager::getString("TITLE", Tavrin::LANGUAGE_ENGLISH_NTSC);
    Tavrin::TextManager::loadSubtitlesFromTSV("/Text/fuzz.tsv", std::vector<Tavrin::Language>());
    Tavrin::TextManager::getSubtitle("TITLE", Tavrin::LANGUAGE_FRENCH_PAL);
    return 0;
}
