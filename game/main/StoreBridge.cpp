// The game's side of the platform's store.
#include "game/main/StoreBridge.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "game/app/GameConstants.h"
#include "game/main/ContentPack.h"
#include "game/screens/editor/Screen_WaterDemo.h"
#include "platform/ovtv.h"

namespace Varno {

using Tavrin::Logger;

// Joins the platform's plain-function store callback to the game's messages. Requests arrive in
// messageRx and become platform calls; results arrive in _platformEvent, which finds the bridge
// through this pointer, and leave as broadcasts. mAsset links the two directions, because a store
// event carries a number but no asset name.
StoreBridge* StoreBridge::sInstance = nullptr;

StoreBridge::StoreBridge(std::string const& userStore)
    : Tavrin::MessageReceiver(GC::PLATFORM_MESSAGE_CATEGORY), mUserStore(userStore)
{
    // Set before the callback is installed, so an event that comes at once finds its bridge. A
    // second bridge takes the events over from the first.
    sInstance = this;
    OVTV_STORE_SetCallback(&StoreBridge::_platformEvent);
}

StoreBridge::~StoreBridge()
{
    // A bridge that a newer one has replaced must leave the newer one's callback alone.
    if (sInstance != this)
        return;
    OVTV_STORE_SetCallback(nullptr);
    sInstance = nullptr;
}

void StoreBridge::_platformEvent(int event, float value)
{
    if (sInstance != nullptr)
        sInstance->storeEvent(event, value);
}

bool StoreBridge::messageRx(Tavrin::Message const& message)
{
    switch (message.mId) {
    case SM_NETWORK_TEST:
        // The main menu sends this id for its own reasons too; it goes on.
        OVTV_STORE_TestNetwork();
        // False lets the message travel on to other receivers.
        return false;
    case SM_PACK_QUERY: {
        Tavrin::PropertyList answer;
        bool const present = ContentPack::isInstalled(mUserStore, Screen_WaterDemo::ASSET_NAME);
        answer.setValueForKey("exists", Tavrin::Property(present ? 1 : 0));
        _broadcast(SM_PACK_ANSWER, answer);
        return true;
    }
    case SM_DOWNLOAD: {
        Tavrin::Property const* asset = message.mProperties.getValueForKey("AssetName");
        if (asset == nullptr || asset->asString().empty()) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "StoreBridge: a download names no asset");
            return true;
        }
        std::string const name = asset->asString();
        if (OVTV_STORE_Download(name.c_str(), ContentPack::downloadFolder(mUserStore, name).c_str()) != 0) {
            // mAsset is left alone here, so a refused request does not wipe the name of a download
            // already running.
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "StoreBridge: the store takes no download of %s now",
                           name.c_str());
            return true;
        }
        mAsset = name;
        return true;
    }
    case SM_CANCEL:
        OVTV_STORE_Cancel();
        mAsset.clear();
        return true;
    default:
        return false;
    }
}

void StoreBridge::storeEvent(int event, float value)
{
    Tavrin::PropertyList properties;
    switch (event) {
    case OVTV_STORE_EVENT_NETWORK:
        // Only 1.0 and above counts as connected: 0.5 gives 0.
        properties.setValueForKey("IsConnected", Tavrin::Property(value >= 1.0f ? 1 : 0));
        _broadcast(SM_NETWORK_ANSWER, properties);
        return;
    case OVTV_STORE_EVENT_PROGRESS:
        // A value of 0.4 is passed on as progress; 1.0 goes on to the install.
        if (value < 1.0f) {
            properties.setValueForKey("downloadProgress", Tavrin::Property(value));
            _broadcast(SM_PROGRESS, properties);
            return;
        }
        // Told complete only once the pack is in place, so the restart finds it.
        if (!ContentPack::install(mUserStore, mAsset)) {
            mAsset.clear();
            _broadcast(SM_STOPPED, properties);
            return;
        }
        // Cleared before the broadcast, so if a receiver answers by starting another download, its
        // name is not wiped.
        mAsset.clear();
        properties.setValueForKey("downloadProgress", Tavrin::Property(1.0f));
        _broadcast(SM_PROGRESS, properties);
        return;
    case OVTV_STORE_EVENT_STOPPED:
        // Logged before the name is cleared, or the line would name nothing.
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "StoreBridge: the download of %s stopped", mAsset.c_str());
        mAsset.clear();
        _broadcast(SM_STOPPED, properties);
        return;
    default:
        return;
    }
}

void StoreBridge::_broadcast(int id, Tavrin::PropertyList const& properties)
{
    // Answers use the category this bridge itself listens to; their ids (30, 47, 49, 51) have no
    // case in messageRx, so it would let them pass.
    Tavrin::Message message(GC::PLATFORM_MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

} // namespace Varno
