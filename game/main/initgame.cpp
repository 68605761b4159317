// The game's start-up sequence, the user database's copy and reset, the text
// reload and the answers of the message forwarder.
#include "game/main/initgame.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/TextManager.h"
#include "engine/core/ValueTweaker.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/CustomTransitionLoader.h"
#include "game/app/GameClock.h"
#include "game/app/GameSettings.h"
#include "game/app/GraphicsLevel.h"
#include "game/app/ProgressResetResult.h"
#include "game/app/SaveCheck.h"
#include "game/app/SaveContentUpdate.h"
#include "game/app/ScreenSettings.h"
#include "game/app/VoiceController.h"
#include "game/app/s3e_shims.h"
#include "game/main/ContentPack.h"
#include "game/main/FolderListing.h"
#include "game/main/NemboMessageForwarder.h"
#include "game/main/ScreenLoader.h"
#include "game/main/StoreBridge.h"
#include "game/screens/ingame/NotificationSingleton.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using Tavrin::Logger;

NemboMessageForwarder* _messageForwarder = nullptr;
Varno::ScreenLoader* _screenLoader = nullptr;
Varno::StoreBridge* _storeBridge = nullptr;

namespace {

char const* const kUserDatabase = ".ovapp_user_data/user_varno.db";
char const* const kUserDataFolder = ".ovapp_user_data";
char const* const kSeedDatabase = "Varno/Data/varno.db";
char const* const kContentVersion = "Varno/Data/version.txt";
// How long the notice that a link cannot open stays on screen.
float const kLinkNoticeSeconds = 3.0f;
uint32_t const kCopyChunk = 4096;
// How long the start waits for another program's lock on the save.
int const kLockWaitMilliseconds = 5000;
unsigned int const kScreenLoaderPriority = 50;
// Answers the editor browser's folder listings from the content folder.
FolderListing* folderListing = nullptr;

// The voice controller's hide-subtitle callback: the overlay fades its line out.
void hideOverlaySubtitle(void*)
{
    Varno::NotificationSingleton::getInstancePtr()->hideSubtitle();
}

// The folder part of a path, empty when it has none.
std::string folderOf(std::string const& path)
{
    size_t const slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A file that opens and holds at least one byte; an empty one is what a copy
// cut short before its first write leaves.
bool usableFileAt(std::string const& path)
{
    if (s3eFileCheckExists(path.c_str()) == 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    int32_t const size = s3eFileGetSize(file);
    std::fclose(file);
    return size > 0;
}

// Makes what was written to the folder's entries (a rename) survive a power loss.
void syncFolder(std::string const& folder)
{
    int const descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return;
    fsync(descriptor);
    close(descriptor);
}

// Copies seed to target through a temporary file renamed over target once
// every byte is written and on disk; nothing of a failed copy stays. A seed
// that fails the database check is not copied: it would only be replaced again.
bool copyComplete(std::string const& seedPath, std::string const& target)
{
    if (s3eFileCheckExists(seedPath.c_str()) != 0 && Tavrin::DatabaseManager::checkFile(seedPath) == Tavrin::DatabaseManager::FILE_DAMAGED) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "initGame: seed database %s is damaged; nothing copied", seedPath.c_str());
        return false;
    }
    FILE* seed = std::fopen(seedPath.c_str(), "rb");
    if (seed == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "initGame: seed database %s cannot be read; nothing copied", seedPath.c_str());
        return false;
    }
    int32_t const size = s3eFileGetSize(seed);
    if (size <= 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "initGame: seed database %s is empty or cannot be measured; nothing copied",
                       seedPath.c_str());
        std::fclose(seed);
        return false;
    }
    std::string const partial = target + ".part";
    FILE* out = std::fopen(partial.c_str(), "wb");
    if (out == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "initGame: cannot write %s; nothing copied", partial.c_str());
        std::fclose(seed);
        return false;
    }
    char buffer[kCopyChunk];
    bool complete = true;
    for (uint32_t chunk : databaseCopyChunks(static_cast<uint32_t>(size))) {
        if (s3eFileRead(buffer, 1, chunk, seed) != chunk || s3eFileWrite(buffer, 1, chunk, out) != chunk) {
            complete = false;
            break;
        }
    }
    std::fclose(seed);
    // The bytes reach the disk before the rename makes them the save: after a
    // power loss the save is the old file or the whole copy, never a part.
    if (std::fflush(out) != 0 || fsync(fileno(out)) != 0)
        complete = false;
    if (std::fclose(out) != 0)
        complete = false;
    if (!complete || std::rename(partial.c_str(), target.c_str()) != 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "initGame: copying %s to %s failed; it is tried again next time", seedPath.c_str(),
                       target.c_str());
        std::remove(partial.c_str());
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}

// Moves a damaged save out of the way under the first free name beside it,
// so nothing of it is lost; empty when it could not be moved.
std::string setAside(std::string const& path)
{
    std::string kept = path + ".damaged";
    for (int n = 2; s3eFileCheckExists(kept.c_str()) != 0; ++n)
        kept = path + ".damaged-" + std::to_string(n);
    if (std::rename(path.c_str(), kept.c_str()) != 0)
        return std::string();
    syncFolder(folderOf(path));
    return kept;
}

// The version text the content folder ships, empty when there is none.
std::string contentVersion()
{
    std::string version;
    FILE* file = std::fopen(kContentVersion, "rb");
    if (file == nullptr)
        return version;
    char buffer[256];
    size_t const length = std::fread(buffer, 1, sizeof(buffer), file);
    std::fclose(file);
    version.assign(buffer, length);
    size_t const end = version.find_last_not_of(" \t\r\n");
    version.erase(end == std::string::npos ? 0 : end + 1);
    return version;
}

} // namespace

std::vector<uint32_t> databaseCopyChunks(uint32_t length)
{
    std::vector<uint32_t> chunks;
    uint32_t remaining = length;
    while (remaining > kCopyChunk - 1) {
        chunks.push_back(kCopyChunk);
        remaining -= kCopyChunk;
    }
    if (remaining > 0)
        chunks.push_back(remaining);
    return chunks;
}

bool updateDatabaseAt(std::string const& userPath, std::string const& seedPath)
{
    if (usableFileAt(userPath))
        return true;
    std::string const folder = folderOf(userPath);
    // An existing folder is no error.
    if (!folder.empty())
        s3eFileMakeDirectory(folder.c_str());
    return copyComplete(seedPath, userPath);
}

namespace {

// Brings the open save up to the content and proves it keeps what is written;
// one that refuses writes as it stands is not written to at all.
Varno::SaveCheck::Verdict bringUpAndCheck(std::string const& seedPath, std::string const& contentVersion)
{
    Varno::SaveCheck::Verdict const before = Varno::SaveCheck::check(seedPath, Varno::SaveCheck::BEFORE_UPDATE);
    if (before != Varno::SaveCheck::SAVE_KEEPS)
        return before;
    Varno::SaveContentUpdate::bringUpToDate(seedPath, contentVersion);
    return Varno::SaveCheck::check(seedPath, Varno::SaveCheck::AFTER_UPDATE);
}

} // namespace

bool openUserDatabaseAt(std::string const& userPath, std::string const& seedPath, std::string const& contentVersion)
{
    updateDatabaseAt(userPath, seedPath);
    if (s3eFileCheckExists(userPath.c_str()) != 0 &&
        Tavrin::DatabaseManager::checkFile(userPath) == Tavrin::DatabaseManager::FILE_DAMAGED) {
        std::string const kept = setAside(userPath);
        if (kept.empty()) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "initGame: the save database %s is damaged and cannot be moved aside",
                           userPath.c_str());
        } else {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                           "initGame: the save database %s is damaged; it is kept as %s and the seed is copied again", userPath.c_str(),
                           kept.c_str());
            copyComplete(seedPath, userPath);
        }
    }
    if (!Tavrin::DatabaseManager::openDatabase(userPath))
        return false;
    // Another program's lock that goes in a few seconds is waited for; one
    // that stays leaves the save as it is, for a later start.
    if (Tavrin::DatabaseManager::checkWrites(std::vector<std::string>(), kLockWaitMilliseconds) ==
        Tavrin::DatabaseManager::WRITES_BLOCKED) {
        Tavrin::DatabaseManager::closeDatabase();
        return false;
    }
    Varno::SaveCheck::Verdict verdict = bringUpAndCheck(seedPath, contentVersion);
    if (verdict == Varno::SaveCheck::SAVE_UNFIT) {
        // Nothing written to it would stay: it goes aside whole, as a damaged one does.
        Tavrin::DatabaseManager::closeDatabase();
        std::string const kept = setAside(userPath);
        if (kept.empty()) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "initGame: the save database %s cannot keep progress and cannot be moved aside",
                           userPath.c_str());
            return false;
        }
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                       "initGame: the save database %s cannot keep progress; it is kept as %s and the seed is copied again", userPath.c_str(),
                       kept.c_str());
        if (!copyComplete(seedPath, userPath) || !Tavrin::DatabaseManager::openDatabase(userPath))
            return false;
        verdict = bringUpAndCheck(seedPath, contentVersion);
    }
    if (verdict != Varno::SaveCheck::SAVE_KEEPS) {
        Tavrin::DatabaseManager::closeDatabase();
        return false;
    }
    return true;
}

bool openSessionCopy(std::string const& userPath, std::string const& seedPath, std::string const& contentVersion)
{
    // The player's own progress where it can be read, else a fresh start.
    for (std::string const& source : {userPath, seedPath}) {
        if (s3eFileCheckExists(source.c_str()) == 0 || !Tavrin::DatabaseManager::openCopyInMemory(source))
            continue;
        if (bringUpAndCheck(seedPath, contentVersion) == Varno::SaveCheck::SAVE_KEEPS) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                           "initGame: the save database %s cannot keep progress; this session plays on a copy of %s in memory, "
                           "and its progress is not kept", userPath.c_str(), source.c_str());
            return true;
        }
        Tavrin::DatabaseManager::closeDatabase();
    }
    Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "initGame: the save database %s does not open; progress is not kept",
                   userPath.c_str());
    return false;
}

bool resetDatabaseAt(std::string const& userPath, std::string const& seedPath)
{
    if (Tavrin::DatabaseManager::Database != nullptr && !Tavrin::DatabaseManager::keepsToDisk()) {
        // The file this session could not write stays as it is; the copy in
        // memory starts again from the seed.
        bool const copied = Tavrin::DatabaseManager::openCopyInMemory(seedPath);
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "resetDatabaseAt: this session's copy starts again from %s%s", seedPath.c_str(),
                       copied ? "" : ", which cannot be read");
        return copied;
    }
    Tavrin::DatabaseManager::closeDatabase();
    std::string const folder = folderOf(userPath);
    if (!folder.empty())
        s3eFileMakeDirectory(folder.c_str());
    // The rename replaces the player's file only once the fresh copy is whole.
    bool const copied = copyComplete(seedPath, userPath);
    if (!copied)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "resetDatabaseAt: the progress in %s is kept", userPath.c_str());
    bool const opened = Tavrin::DatabaseManager::openDatabase(userPath);
    if (!opened)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "resetDatabaseAt: %s does not open", userPath.c_str());
    return copied && opened;
}

void setPlatformConstants()
{
    Tavrin::PlatformManager* platform = Tavrin::PlatformManager::getInstancePtr();
    platform->mPlatformWord1 = 0;
    platform->mDisplayClass = 4096;
    platform->mPlatformWord3 = 8192;
    platform->mPlatformWord4 = 32;
    platform->setGraphicsLevel(1024);
    platform->mRenderScale = 2.0f;
    // The union of the five: HD, not tablet.
    platform->mPlatformFlags = platform->mPlatformWord1 | platform->mDisplayClass | platform->mPlatformWord3 |
                               platform->mPlatformWord4 | platform->getGraphicsLevel();
}

std::string getUserStorePath()
{
    return "Nembo_OV";
}

void createUserFolders()
{
    getUserStorePath();
}

void initLocalization()
{
    Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
    loadLocalizationScript();
}

void loadLocalizationScript()
{
    std::vector<Tavrin::Language> const languages(1, Tavrin::TextManager::getCurrentLanguage());
    Tavrin::TextManager::clearAll();
    Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", languages);
    Tavrin::TextManager::clearSubtitles();
    Tavrin::TextManager::loadSubtitlesFromTSV("/Varno/Script/VO.txt", languages);
}

bool messageRx_game(Tavrin::Message const& message)
{
    switch (message.mId) {
    case GMI_RESET_PROGRESS:
        Varno::ProgressResetResult::record(resetDatabaseAt(kUserDatabase, kSeedDatabase));
        return true;
    case GMI_OPEN_LINK: {
        // A page opens in the television's browser; this build has none, so the
        // player is told instead of the press passing without a sign.
        Tavrin::Property const* link = message.mProperties.getValueForKey("URLName");
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "messageRx_game: link %d asked for; no browser to open it",
                       link != nullptr ? link->asInt() : -1);
        Varno::NotificationSingleton::getInstancePtr()->notify(Tavrin::TextManager::getString("LINK_NO_BROWSER"),
                                                               Varno::NotificationSingleton::STANDARD_TEMPLATE,
                                                               kLinkNoticeSeconds, 0);
        return true;
    }
    case GMI_LANGUAGE_CHANGED:
        loadLocalizationScript();
        return true;
    case GMI_CHARACTERS_UNLOADED:
        // The television would hand over to other content here; this build has
        // none, so it goes on where a fresh start goes, the main menu's loading,
        // which brings back what the hand-over page let go.
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE,
                       "messageRx_game: characters unloaded; no other content to hand over to, the main menu loads again");
        Varno::ScreenSettings::goMainMenu(true);
        return true;
    default:
        return false;
    }
}

void initGame()
{
    std::srand(Varno::GameClock::randomSeed());

    Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280.0f, 720.0f);
    Tavrin::ScreenCoord::sDesignRes = Tavrin::Vector2(320.0f, 480.0f);
    Tavrin::ScreenCoord::sResConvert = Tavrin::Vector2(4.0f, 1.5f);

    setPlatformConstants();
    Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
    files->setPlatformTags(Tavrin::PlatformManager::getInstancePtr()->getPrioritizedPlatformTags());

    Varno::GameSettings::CurrentDeviceOrientation = 0;

    Varno::GameSettings::ContentBasePath = ".";
    files->getDefaultHandler()->addSearchPrefix(1u, std::string("."));

    createUserFolders();
    initLocalization();
    // A font reload rebuilds the overlay's texts.
    Varno::NotificationSingleton::installFontsReloadedCallback();
    // The overlay runs over every screen; the voice controller, below it,
    // hides its subtitle through a callback when a line is stopped.
    Varno::NotificationSingleton::installHooks();
    Varno::NotificationSingleton::getInstancePtr()->registerForSubtitles();
    Varno::VoiceController::getInstancePtr()->setHideSubtitleCallback(Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::Callback(&hideOverlaySubtitle)));

    // Below the user-data folder, so nothing the game writes lands beside it.
    Varno::GameSettings::UserStoreBasePath = std::string(kUserDataFolder) + "/something";
    Varno::GameSettings::loadSettings();

    _messageForwarder = new NemboMessageForwarder(&messageRx_game);
    // The platform's store answers through messages; installed packs are
    // found below the user store.
    if (_storeBridge == nullptr)
        _storeBridge = new Varno::StoreBridge(Varno::GameSettings::UserStoreBasePath);
    Varno::ContentPack::addSearchPrefix(Varno::GameSettings::UserStoreBasePath);
    if (folderListing == nullptr)
        folderListing = new FolderListing(Varno::GameSettings::ContentBasePath);

    std::string const version = contentVersion();
    Varno::GameSettings::progressKept = openUserDatabaseAt(kUserDatabase, kSeedDatabase, version);
    if (!Varno::GameSettings::progressKept)
        openSessionCopy(kUserDatabase, kSeedDatabase, version);
    // The level a frame-rate test stored on an earlier run.
    Varno::GraphicsLevel::applyStored();

    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    achievements->mImagePathPrefix = "Varno/Textures/Achievements/";
    achievements->loadAchievements("Achievements");

    Tavrin::TextureManager::getInstancePtr()->loadTextureSettings("Varno/Data/textureSettings.xml");
    Varno::CustomTransitionLoader::init();
    Tavrin::ValueTweaker::loadFromFile(Varno::GameSettings::ContentBasePath + "/Varno/Data/tweakables.csv");
    Tavrin::ScreenManager::mLayerCount = 2;

    // Stateless and needed until the process ends; a second start (as the
    // tests make) finds the same one instead of leaving the first behind.
    static Varno::ScreenLoader screenLoader;
    _screenLoader = &screenLoader;
    Tavrin::ScreenManager::addScreenLoader(
        kScreenLoaderPriority, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Varno::ScreenLoader>(
                                   _screenLoader, &Varno::ScreenLoader::screenFromName)));

    Varno::ScreenSettings::goMainMenu(true);
    Tavrin::ScreenManager::commitScreenChanges();
    Tavrin::ScreenManager::update(0.0f);
    Tavrin::ScreenManager::draw(15);
}
