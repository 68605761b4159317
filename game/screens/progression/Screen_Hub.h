// The storyline hub (type 515): one tile per HubInfo row in a scrolling tube,
// with the row's texts, star and item counts. A storyline tile opens the door
// into the first level or the world select; the gift and water-demo tiles
// ask first. The hub also owns the rate prompt and the what's-new alerts.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MessageReceiver.h"
#include "game/screens/progression/Screen_TubeScreen.h"

#include <map>
#include <string>

namespace Tavrin {
class Widget_Label;
} // namespace Tavrin

namespace Varno {

class Screen_Hub : public Screen_TubeScreen, public Tavrin::MessageReceiver {
public:
    static char const* const LAYOUT_FILE;

    // What a tile press does; the values are the families pressed.
    enum HubAction : int { HA_MAIN_BUTTON = 1000, HA_TEXT_BUTTON = 2000, HA_ALERT_BUTTON = 2300 };
    enum WidgetNameHub : int { WNH_MAIN_BUTTON = 1000, WNH_TEXT_BUTTON = 2000, WNH_ALERT_BUTTON = 2300 };
    static std::map<HubAction, WidgetNameHub> const HUB_ACTION_TO_WIDGET_REF_MAP;

    // Fixed widgets of the layout, and the template of each tile family (a
    // tile's copy is the template's id plus the tile's ID).
    enum HubWidget : int {
        HW_BACK = 50,
        HW_DEBUG_MENU = 70,
        HW_CONTENT = 100,
        HW_SCROLL_AREA = 101,
        HW_LIST_TOP = 102,
        HW_MAIN_BUTTON = 1000,
        HW_PLAIN = 1100,
        HW_LINE_1 = 1200,
        HW_LINE_2 = 1300,
        HW_STAR_COUNT = 1400,
        HW_STAR_GLYPH = 1500,
        HW_ITEM_COUNT = 1600,
        HW_ITEM_GLYPH = 1700,
        HW_FRAME = 1800,
        HW_TITLE = 1900,
        HW_TEXT_BUTTON = 2000,
        HW_ALERT_BUTTON = 2300
    };
    // Layout widgets in this id range scroll with the tiles.
    static int const FIRST_SCROLLING_ID = 999;
    static int const LAST_SCROLLING_ID = 2400;
    // Tile IDs whose widget ids stay inside their families.
    static int const FIRST_TILE_ID = 1;
    static int const LAST_TILE_ID = 99;
    static int const WATER_DEMO_TILE_ID = 80;
    static int const NO_STORYLINE = -1;

    enum HubDialogue : int { HD_RATE = 4, HD_GIFT = 5, HD_WHATS_NEW = 14 };
    // Broadcast message ids (category 16).
    enum HubMessage : int {
        HM_ANALYTICS = 13,
        HM_DIALOGUE_YES = 14,
        HM_DIALOGUE_NO = 15,
        HM_DIALOGUE_OK = 16,
        HM_OPEN_LINK = 28,
        HM_NETWORK_TEST = 29,
        HM_NETWORK_REPLY = 30,
        HM_WATER_DEMO_QUERY = 46,
        HM_WATER_DEMO_REPLY = 47,
        HM_PACK_OPENED = 89,
        HM_SOUNDS_LOADED = 102
    };
    enum HubLink : int { HL_GIFT = 2, HL_RATE = 3 };

    struct ButtonInfo {
        int storyline = NO_STORYLINE;
        std::string alertText;
    };

    Screen_Hub();
    ~Screen_Hub() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void backKeyPressed() override;
    void handleEvent(int id, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _nextScreen() override;
    void _finishedLoadingWidgets(void* built);

    // The tile and action a pressed widget id stands for; false for none.
    bool resolveTile(int widgetId, HubAction& action, int& key) const;

    // Read by the tests and the benchmark.
    std::map<int, ButtonInfo> const& buttonInfos() const { return mButtonInfos; }
    int giftTileId() const { return mGiftTileId; }
    float tilePitch() const { return mTilePitch; }
    bool isLeaving() const { return mExiting; }
    Tavrin::Widget* widget(int id) { return widgetManager().getWidget(id); }

private:
    // One HubInfo row as the tiles read it.
    struct HubRow {
        int id = 0;
        int storyline = NO_STORYLINE;
        std::string titleTexture;
        std::string mainTexture;
        std::string frameTexture;
        Tavrin::Color textColor;
        std::string textLine1;
        std::string textLine2;
        std::string starCharacter;
        std::string itemCharacter;
        std::string starSql1;
        std::string starSql2;
        std::string itemSql1;
        std::string itemSql2;
        std::string textButton;
        std::string alertText;
    };

    void _buildTiles();
    void _buildTile(HubRow const& row, int rowIndex, bool noStarsYet);
    void _placeLines(Tavrin::Widget_Label* line1, Tavrin::Widget_Label* line2, bool starRow, bool itemRow);
    void _finishList(int rowCount);
    Tavrin::Widget_Label* _copyLabel(int family, int key, Tavrin::Vector2 const& offset, std::string const& text,
                                     std::string const& texture, bool localize);
    Tavrin::Vector2 _templatePosition(int id);

    void _openTile(int key, ButtonInfo const& info);
    void _showWhatsNew(ButtonInfo const& info);
    void _checkRatePrompt();
    void _openDialogue(int dialogueId, int type, char const* header, std::string const& body);
    void _sendAnalytics(char const* button, char const* from, char const* message);
    void _broadcast(int id);
    void _restoreSound();

    std::map<int, ButtonInfo> mButtonInfos;
    int mGiftTileId = -1;
    float mTilePitch = 0.0f;
    bool mNetworkTestSent = false;
    bool mReturningFromWaterDemo = false;
};

} // namespace Varno
