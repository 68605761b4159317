// The game's start-up, run once before the first frame, and the user database
// and text tables it owns: the seed copy, the progress reset and the reload of
// the texts for the current language.
#pragma once

#include "engine/core/Message.h"

#include <cstdint>
#include <string>
#include <vector>

class NemboMessageForwarder;
namespace Varno {
class ScreenLoader;
class StoreBridge;
} // namespace Varno

// The one forwarder and the one screen loader, made by initGame for the whole run.
extern NemboMessageForwarder* _messageForwarder;
extern Varno::ScreenLoader* _screenLoader;
// The platform store's go-between, made once by initGame.
extern Varno::StoreBridge* _storeBridge;

// Message ids the game itself answers before any screen sees them.
enum GameMessageId {
    GMI_RESET_PROGRESS = 27,
    GMI_OPEN_LINK = 28,
    GMI_LANGUAGE_CHANGED = 69,
    GMI_CHARACTERS_UNLOADED = 105
};

// Screen metrics, platform tags, content paths, texts, the forwarder, the save
// database, achievements, texture settings, the game's transition, tuning
// values and the screen loader; then the main menu is built and drawn once.
void initGame();
// This television's capability values, scale and flag word.
void setPlatformConstants();
std::string getUserStorePath();
void createUserFolders();
void initLocalization();
void loadLocalizationScript();
// Copies the seed to the user path unless a non-empty file is there. The copy
// is written under a temporary name and renamed once complete, so a failed
// copy leaves nothing at the user path. True when the user file is there.
bool updateDatabaseAt(std::string const& userPath, std::string const& seedPath);
// updateDatabaseAt, then opens the user file, brings it up to the content
// (SaveContentUpdate) and proves it keeps progress (SaveCheck). A user file
// that SQLite finds damaged, or one that refuses the game's writes, is moved
// aside under a new name beside it (nothing of it is lost) and the seed is
// copied again. A lock another program holds is waited for some seconds.
// True when the save is open on disk and keeps progress; otherwise none is open.
bool openUserDatabaseAt(std::string const& userPath, std::string const& seedPath,
                        std::string const& contentVersion = std::string());
// For a session whose save cannot keep progress: opens a copy in memory of
// the user file where it can be read, else of the seed, so the game still
// plays; nothing of the session is kept. False when neither can be read.
bool openSessionCopy(std::string const& userPath, std::string const& seedPath,
                     std::string const& contentVersion = std::string());
// Replaces the player's file by a complete fresh copy of the seed and reopens
// it; without a usable copy the old file stays and is reopened. The open's
// result, false also when the copy failed. A session on a copy in memory
// starts that copy again from the seed and leaves the file alone.
bool resetDatabaseAt(std::string const& userPath, std::string const& seedPath);
// The sizes the copy reads and writes a file of that length in, in order.
std::vector<uint32_t> databaseCopyChunks(uint32_t length);
bool messageRx_game(Tavrin::Message const& message);
