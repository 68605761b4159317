// The collectibles gallery (type 503): one tab per collectible type, three to a
// row, each row headed by its chapter and ended by the chapter's bonus-level
// button. Found ones show their icon (new ones marked until opened), a
// complete row unlocks its bonus level, which its button then starts.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "game/screens/progression/Screen_ScrollGroup.h"

#include <string>
#include <vector>

namespace Varno {

class Screen_Collectibles : public Screen_ScrollGroup, public Tavrin::MessageReceiver {
public:
    static char const* const LAYOUT_FILE;
    static char const* const TAB_NAMES[2];

    enum CollectiblesWidget : int {
        CW_BACK = 150,
        CW_LOCKED_PICTURES = 8100,
        CW_LOOK_NOT_FINISHED = 8200,
        CW_LOOK_FINISHED = 8201,
        CW_LOOK_INCOMPLETE = 8202
    };
    // Analytics message id (category 16).
    enum CollectiblesMessage : int { CM_ANALYTICS = 13 };

    Screen_Collectibles();
    ~Screen_Collectibles() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition) override;
    void scrollWheelUp() override;
    void scrollWheelDown() override;
    void handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event) override;
    void _buildUI() override;
    void handleEvent(int id, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _finishedLoadingWidgets(void* data);

    bool touchesBlocked() const { return mTouchesBlocked; }

private:
    // One CollectibleInfo row.
    struct Record {
        int id = 0;
        bool unlocked = false;
        bool hasViewed = false;
        int type = 0;
        std::string icon;
        std::string full;
        std::string baseName;
        std::string levelFile;
    };

    void _buildGallery();
    void _makeRowButton(int row, int type, bool complete, std::string const& levelFile, int itemsBefore,
                        Tavrin::Vector2 const& pitch, std::map<Tavrin::Widget*, int>& itemTabs);
    void _scroll(Tavrin::Vector2 const& amount);
    void _openFound(int buttonId, ButtonInfo const& info);

    bool mTouchesBlocked = true;
};

} // namespace Varno
