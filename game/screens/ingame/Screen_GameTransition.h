// The still page shown before the process hands over to other content: it
// shows its layout for two frames, then lets go of the hero, the sound system
// and the big atlases and says so (message 105); after that it stays, drawing
// nothing and answering nothing, until the platform takes over.
#pragma once

#include "engine/core/MessageCategory.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/PropertyList.h"
#include "game/app/ZephScreen.h"

namespace Varno {

class Screen_GameTransition : public ZephScreen, public Tavrin::MessageReceiver {
public:
    // The screen type it records; the loader builds it for ST_GAME_TRANSITION.
    static constexpr unsigned int RECORDED_TYPE = 529;
    static constexpr Tavrin::MessageCategory MESSAGE_CATEGORY = 16;
    // Broadcast once the big resources are gone.
    static constexpr int MSG_CHARACTERS_UNLOADED = 105;
    static constexpr int HERO_CHARACTER = 1000;
    // Updates after which the unload runs; the page is drawn until then.
    static constexpr int UNLOAD_STEP = 2;

    Screen_GameTransition();
    ~Screen_GameTransition() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void regainedTop() override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    int getStep() const { return mStep; }
    bool unloadsCharacters() const { return mUnloadCharacters; }

private:
    void _unload();

    bool mUnloadCharacters = false;
    int mStep = 0;
};

} // namespace Varno
