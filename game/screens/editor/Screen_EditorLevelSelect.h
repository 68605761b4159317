// The level editor's file browser (type 509): lists the level images of one
// content folder as text rows or icons, steps into and out of subfolders,
// and opens the chosen level in the editor (508) or plays it (513).
#pragma once

#include "engine/core/MessageReceiver.h"
#include "game/app/ZephScreen.h"

#include <string>
#include <vector>

namespace Varno {

class Screen_EditorLevelSelect : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 509;
    static char const* const LAYOUT_FILE;
    // The folder the listing is asked for, and the form the level paths take.
    static char const* const LISTING_ROOT;
    static char const* const LEVELS_ROOT;

    enum BrowserWidget : int {
        BW_BACKGROUND = 10,
        BW_BACK = 100,
        BW_FOLDER_PATH = 200,
        BW_ICONS = 210,
        BW_ROWS = 220,
        BW_PLAY_TOGGLE = 300,
        BW_VIEW_SWITCH = 310,
        BW_SCROLLER = 400,
        BW_FIRST_ROW = 401,
        BW_LAST_ROW = 1401
    };
    enum { MAX_ROWS = BW_LAST_ROW - BW_FIRST_ROW + 1 };
    // Category 16.
    enum BrowserMessage : int { BM_LIST_FOLDER = 3, BM_FOLDER_LISTING = 4, BM_ANALYTICS = 13 };
    enum { IRIS_TRANSITION = 4, ROW_PRIORITY = 2 };
    // Icons load as copies no larger than this many pixels a side.
    enum { ICON_MAX_SIDE = 128 };

    Screen_EditorLevelSelect();
    ~Screen_EditorLevelSelect() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override {}
    void regainedTop() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    // "/Content/Varno/Levels" and each folder of the path.
    std::string listingFolder() const;
    std::vector<std::string> const& folderPath() const { return mFolderPath; }
    std::vector<std::string> const& subfolders() const { return mSubfolders; }
    bool isEditMode() const { return mEditMode; }
    bool isTextViewShown() const { return mTextViewShown; }
    bool isLevelChosen() const { return mLevelChosen; }
    bool isLeaving() const { return mExiting; }

private:
    // The folder path's first count entries as "Folder%i" and "FolderSize",
    // with "EditMode" when the play toggle is off.
    Tavrin::PropertyList _folderParameters(size_t count, bool withEditMode);
    bool _playChosen();
    void _clearRows();
    // Subfolders and level paths from a listing reply, in its order.
    void _readListing(Tavrin::Message const& message);
    // The rows, the icons and the scroller for what the listing gave.
    void _layOutRows();
    // Folder rows and the last chosen level's row have colours of their own.
    enum RowColour { RC_DEFAULT, RC_FOLDER, RC_CHOSEN };
    void _addRow(int id, int index, std::string const& text, RowColour colour);
    void _showTextView(bool shown);
    void _chooseLevel(int index);

    std::vector<std::string> mFolderPath;
    std::vector<std::string> mSubfolders;
    bool mEditMode;
    bool mTextViewShown;
    bool mLevelChosen;
    // Rows made by the last listing, ids from BW_FIRST_ROW on.
    int mRowCount;
};

} // namespace Varno
