// Carries the game's store requests to the platform and its answers back as
// messages (category 16): the network test (29, answered by 30), a download
// (48, answered by 49 with its progress or 51 when it stopped) and its cancel
// (50), and whether the water demo's pack is present (46, answered by 47). A
// completed download is installed as a content pack before its completion is
// told; a pack that is refused is told as a stopped download.
#pragma once

#include "engine/core/MessageReceiver.h"

#include <string>

namespace Varno {

class StoreBridge : public Tavrin::MessageReceiver {
public:
    enum StoreMessage : int {
        SM_NETWORK_TEST = 29,
        SM_NETWORK_ANSWER = 30,
        SM_PACK_QUERY = 46,
        SM_PACK_ANSWER = 47,
        SM_DOWNLOAD = 48,
        SM_PROGRESS = 49,
        SM_CANCEL = 50,
        SM_STOPPED = 51
    };

    // The platform's store events come to this bridge until it goes.
    explicit StoreBridge(std::string const& userStore);
    ~StoreBridge() override;

    bool messageRx(Tavrin::Message const& message) override;
    // One event of the platform's store (OVTV_STORE_EVENT_*).
    void storeEvent(int event, float value);

private:
    static void _platformEvent(int event, float value);
    static void _broadcast(int id, Tavrin::PropertyList const& properties);

    static StoreBridge* sInstance;
    std::string mUserStore;
    // The asset of the download under way.
    std::string mAsset;
};

} // namespace Varno
