// The hub's tiles: one per HubInfo row, copied from the layout's templates,
// with the row's texts and counts, stacked in the scrolling content group.
#include "game/screens/progression/Screen_Hub.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyList.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_ScrollableGroup.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"

#include <algorithm>
#include <string>
#include <vector>

using Tavrin::Logger;
using Tavrin::Vector2;

namespace Varno {

namespace {

// Turns the database's hub rows into widgets once the layout has loaded. The load callback starts
// _buildTiles, which measures the distance between tiles, reads the rows and hands those with a
// usable ID to _buildTile; _finishList then hides the templates and moves the widgets into the
// scroll area, so it has to run last. A tile's widget ids are template id plus row ID, and
// mButtonInfos is keyed by that row ID, which lets resolveTile turn a pressed id back into an
// action and a tile. The enum below indexes both GC::HubInfoFieldNames and the result columns, so
// its order must match that array.
enum HubColumn : int {
    HC_ID = 0,
    HC_STORYLINE,
    HC_TITLE_TEXTURE,
    HC_MAIN_TEXTURE,
    HC_FRAME_TEXTURE,
    HC_TEXT_COLOR,
    HC_TEXT_LINE_1,
    HC_TEXT_LINE_2,
    HC_STAR_CHARACTER,
    HC_ITEM_CHARACTER,
    HC_STAR_SQL_1,
    HC_STAR_SQL_2,
    HC_ITEM_SQL_1,
    HC_ITEM_SQL_2,
    HC_TEXT_BUTTON,
    HC_ALERT_TEXT,
    // Ends the loop that builds the column list. A new column goes before it and needs its name at
    // the same index in GC::HubInfoFieldNames.
    HC_COUNT
};

// A label that is missing counts as this large in a search for the smaller scale.
float const MISSING_TEXT_SCALE = 100000.0f;
// Multiplies the height of one tile, from the title's upper edge to the text button's lower edge,
// which leaves a gap of 5 percent between neighbours.
float const TILE_SPACING = 1.05f;
char const* const GIFT_BUTTON = "GIFT";

// A row's SQL texts are data: only one read-only SELECT is run. True with the
// first column of the first row as text.
bool firstValue(std::string const& sql, std::string& value)
{
    Tavrin::DatabaseIterator rows(Tavrin::DatabaseIterator::SELECT_ONLY, sql);
    // Without a row, value stays as the caller set it; _buildTile passes empty strings, so that
    // half of the count is then blank.
    if (!rows.next())
        return false;
    value = rows.getStringAtIndex(0);
    return true;
}

// Gives -1 both for an empty text and for a query without rows, which _buildTile treats like a
// count of zero: no item row.
int firstInt(std::string const& sql)
{
    if (sql.empty())
        return -1;
    Tavrin::DatabaseIterator rows(Tavrin::DatabaseIterator::SELECT_ONLY, sql);
    return rows.next() ? rows.getIntAtIndex(0) : -1;
}

// A missing widget counts as having no height, so size sums need no null test of their own.
float drawnHeight(Tavrin::Widget const* widget)
{
    return widget != nullptr ? widget->getDrawnSize().y : 0.0f;
}

float textScaleOf(Tavrin::Widget_Label const* label)
{
    return label != nullptr ? label->getTextScale() : MISSING_TEXT_SCALE;
}

// Both labels that exist get the smaller scale of the two and are laid again.
void shareSmallerTextScale(Tavrin::Widget_Label* a, Tavrin::Widget_Label* b)
{
    float const scale = std::min(textScaleOf(a), textScaleOf(b));
    for (Tavrin::Widget_Label* label : {a, b}) {
        if (label == nullptr)
            continue;
        label->setTextScale(scale);
        label->_setTextTopLeft();
    }
}

} // namespace

// Holds just the families that react to a press. An id such as 1905, a title, matches none of them
// in resolveTile.
std::map<Screen_Hub::HubAction, Screen_Hub::WidgetNameHub> const Screen_Hub::HUB_ACTION_TO_WIDGET_REF_MAP = {
    {HA_MAIN_BUTTON, WNH_MAIN_BUTTON}, {HA_TEXT_BUTTON, WNH_TEXT_BUTTON}, {HA_ALERT_BUTTON, WNH_ALERT_BUTTON}};

void Screen_Hub::_finishedLoadingWidgets(void* built)
{
    // A null pointer and a false flag both count as a failed load; the null test has to come
    // before the cast is read.
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Hub: layout %s did not load; no tiles",
                       LAYOUT_FILE);
        return;
    }
    _buildTiles();
}

// A template absent from the layout yields the origin, so the position arithmetic in _placeLines
// and _finishList runs without null tests.
Vector2 Screen_Hub::_templatePosition(int id)
{
    Tavrin::Widget* widget = widgetManager().getWidget(id);
    return widget != nullptr ? widget->getLocalPosition() : Vector2();
}

// The copy's id is family + key, the sum that resolveTile undoes for presses. A family that is
// missing or is not a label gives null, which the callers have to accept; adding the copy to the
// widget manager is left to them.
Tavrin::Widget_Label* Screen_Hub::_copyLabel(int family, int key, Vector2 const& offset, std::string const& text,
                                             std::string const& texture, bool localize)
{
    auto* source = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(family));
    if (source == nullptr)
        return nullptr;
    return ScreenSettings::copyAndFormatLabel(source, family + key, 1, offset, text, texture, false, false, localize);
}

void Screen_Hub::_buildTiles()
{
    bool const noStarsYet = GameSettings::getStarCount(GC::STORYLINE_VARNO) == 0;
    // Emptied before the rows are read, so that a rebuild keeps no tile or gift ID from the
    // previous list.
    mButtonInfos.clear();
    mGiftTileId = -1;
    Tavrin::WidgetManager& widgets = widgetManager();
    if (Tavrin::Widget* hidden = widgets.getWidget(HW_DEBUG_MENU))
        hidden->setVisible(false);

    Tavrin::Widget* title = widgets.getWidget(HW_TITLE);
    Tavrin::Widget* button = widgets.getWidget(HW_TEXT_BUTTON);
    mTilePitch = 0.0f;
    // Centre distance plus half of each height gives the full tile height. With the title at y 100
    // and 40 high, and the button at y 300 and 60 high, that is 200 + 50 = 250, and the pitch
    // becomes 262.5.
    if (title != nullptr && button != nullptr)
        mTilePitch = TILE_SPACING * ((button->getWorldPosition().y - title->getWorldPosition().y) +
                                     0.5f * (drawnHeight(button) + drawnHeight(title)));

    std::string columns;
    // The names are joined in enum order, which is what allows the HC_ values to serve as result
    // indices below.
    for (int column = HC_ID; column < HC_COUNT; ++column)
        columns += (column == HC_ID ? "" : ", ") + GC::HubInfoFieldNames[column];
    Tavrin::DatabaseIterator rows(columns, "HubInfo", "");
    int rowIndex = 0;
    while (rows.next()) {
        HubRow row;
        row.id = rows.getIntAtIndex(HC_ID);
        row.storyline = rows.getIntAtIndex(HC_STORYLINE);
        row.titleTexture = rows.getStringAtIndex(HC_TITLE_TEXTURE);
        row.mainTexture = rows.getStringAtIndex(HC_MAIN_TEXTURE);
        row.frameTexture = rows.getStringAtIndex(HC_FRAME_TEXTURE);
        row.textColor = rows.getColorAtIndex(HC_TEXT_COLOR);
        row.textLine1 = rows.getStringAtIndex(HC_TEXT_LINE_1);
        row.textLine2 = rows.getStringAtIndex(HC_TEXT_LINE_2);
        row.starCharacter = rows.getStringAtIndex(HC_STAR_CHARACTER);
        row.itemCharacter = rows.getStringAtIndex(HC_ITEM_CHARACTER);
        row.starSql1 = rows.getStringAtIndex(HC_STAR_SQL_1);
        row.starSql2 = rows.getStringAtIndex(HC_STAR_SQL_2);
        row.itemSql1 = rows.getStringAtIndex(HC_ITEM_SQL_1);
        row.itemSql2 = rows.getStringAtIndex(HC_ITEM_SQL_2);
        row.textButton = rows.getStringAtIndex(HC_TEXT_BUTTON);
        row.alertText = rows.getStringAtIndex(HC_ALERT_TEXT);
        // Widget ids are the family's plus the ID: outside 1-99 they collide.
        if (row.id < FIRST_TILE_ID || row.id > LAST_TILE_ID) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_Hub: hub row %d lies outside IDs %d-%d; it gets no tile", row.id, FIRST_TILE_ID,
                           LAST_TILE_ID);
            continue;
        }
        _buildTile(row, rowIndex, noStarsYet);
        // Counts built tiles, not rows read, so a skipped row leaves no gap: IDs 1, 120 and 2 give
        // two tiles, in slots 0 and 1.
        ++rowIndex;
    }
    _finishList(rowIndex);
}

// Builds one tile in a fixed order: pictures first, then the choice of text and count labels, then
// their placement, and last the final texts and shared scales. Placement needs to know which
// labels exist, and the scales can only be matched once the texts are final.
void Screen_Hub::_buildTile(HubRow const& row, int rowIndex, bool noStarsYet)
{
    Tavrin::WidgetManager& widgets = widgetManager();
    int const key = row.id;
    // Creates the entry that makes this tile's ids resolvable in resolveTile. A second row with
    // the same ID would overwrite the first one's values.
    ButtonInfo& info = mButtonInfos[key];
    info.storyline = row.storyline;
    info.alertText = row.alertText;
    // Copies are shifted straight down from their templates: with a pitch of 262.5 the third tile,
    // index 2, lies 525 lower.
    Vector2 const offset(0.0f, static_cast<float>(rowIndex) * mTilePitch);
    std::string const none;
    // Takes null, because a copy may not exist when its template is missing.
    auto add = [&widgets](Tavrin::Widget* copy, int priority) {
        if (copy != nullptr)
            widgets.addWidget(copy, priority);
    };

    Tavrin::Widget_Label* title =
        row.titleTexture.empty() ? nullptr : _copyLabel(HW_TITLE, key, offset, none, row.titleTexture, false);
    add(title, 5);
    add(ScreenSettings::copyAndFormatButton(
            dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(HW_MAIN_BUTTON)), HW_MAIN_BUTTON + key, 1,
            offset, none, row.mainTexture, none, false, false),
        5);
    add(_copyLabel(HW_FRAME, key, offset, none, row.frameTexture, false), 5);
    add(_copyLabel(HW_PLAIN, key, offset, none, none, false), 5);

    // The title keeps its height and takes its picture's proportions.
    if (title != nullptr && !title->getBGTexture().isNull()) {
        Vector2 const picture = title->getBGTexture()->getContentSize();
        float const baseWidth = title->getBaseSize().x;
        // All three values are divisors or would give a zero width, so a picture without a size
        // leaves the title's scale alone.
        if (picture.x > 0.0f && picture.y > 0.0f && baseWidth > 0.0f) {
            Vector2 scale = title->getLocalScale();
            // For a 400 by 100 picture, a drawn height of 50 and a base width of 100, this gives 4
            // * 50 / 100 = 2, so the title is drawn 200 wide.
            scale.x = picture.x / picture.y * title->getDrawnSize().y / baseWidth;
            title->setLocalScale(scale);
        }
    }

    Tavrin::Widget_Label* line1 =
        row.textLine1.empty() ? nullptr : _copyLabel(HW_LINE_1, key, offset, row.textLine1, none, true);
    Tavrin::Widget_Label* line2 =
        row.textLine2.empty() ? nullptr : _copyLabel(HW_LINE_2, key, offset, row.textLine2, none, true);
    for (Tavrin::Widget_Label* line : {line1, line2}) {
        if (line == nullptr)
            continue;
        add(line, 5);
        line->setTextColor(row.textColor);
    }

    int itemsHave = -1;
    int itemsOf = -1;
    std::string itemCharacter = row.itemCharacter;
    if (!itemCharacter.empty()) {
        itemsHave = firstInt(row.itemSql1);
        itemsOf = firstInt(row.itemSql2);
        if (itemsHave <= 0)
            itemCharacter.clear();
    }
    bool const starRow = !row.starCharacter.empty();
    bool const itemRow = !itemCharacter.empty();
    // The count label starts with the character as its text and gets its numbers further down; the
    // glyph label keeps the character.
    Tavrin::Widget_Label* starCount =
        starRow ? _copyLabel(HW_STAR_COUNT, key, offset, row.starCharacter, none, true) : nullptr;
    Tavrin::Widget_Label* starGlyph =
        starRow ? _copyLabel(HW_STAR_GLYPH, key, offset, row.starCharacter, none, false) : nullptr;
    Tavrin::Widget_Label* itemCount =
        itemRow ? _copyLabel(HW_ITEM_COUNT, key, offset, itemCharacter, none, true) : nullptr;
    Tavrin::Widget_Label* itemGlyph =
        itemRow ? _copyLabel(HW_ITEM_GLYPH, key, offset, itemCharacter, none, false) : nullptr;
    for (Tavrin::Widget_Label* count : {starCount, itemCount}) {
        if (count == nullptr)
            continue;
        add(count, 5);
        count->setTextColor(row.textColor);
    }
    add(starGlyph, 5);
    add(itemGlyph, 5);

    _placeLines(line1, line2, starRow, itemRow);

    Tavrin::PropertyList levels;
    levels.setValueForKey(
        "d", Tavrin::Property(GameSettings::getTotalLevelCount(static_cast<GC::StorylineType>(row.storyline), false)));
    for (Tavrin::Widget_Label* line : {line1, line2}) {
        if (line == nullptr)
            continue;
        // Works on the text the label now holds, not on the row's field, because the label was
        // copied with localization on. The level count replaces the placeholder named "d".
        line->setText(Tavrin::StringHelper::formatString(line->getText(), levels));
        ScreenSettings::wrapTextInLabel(line, 1.0f);
    }
    // Comes after the wrapping, so that both lines end with the same scale whatever the wrapping
    // did to either of them.
    shareSmallerTextScale(line1, line2);

    // With just one of the two counts present, it moves to the middle between both template
    // places. With stars at x 200 and items at x 400, off is 100: stars go to 300, or items go
    // back to 300.
    if (starRow != itemRow) {
        Vector2 const off = (_templatePosition(HW_ITEM_COUNT) - _templatePosition(HW_STAR_COUNT)) * 0.5f;
        for (Tavrin::Widget_Label* label : {starCount, starGlyph})
            if (label != nullptr)
                label->applyPositionOffset(off);
        for (Tavrin::Widget_Label* label : {itemCount, itemGlyph})
            if (label != nullptr)
                label->applyPositionOffset(-off);
    }

    if (starCount != nullptr) {
        GC::StorylineType const storyline = static_cast<GC::StorylineType>(row.storyline);
        std::string earned;
        std::string total;
        // The row's SQL takes precedence; without it the number comes from the game settings. Each
        // half is chosen on its own, so a row may override just the total.
        if (row.starSql1.empty())
            earned = std::to_string(GameSettings::getStarCount(storyline));
        else
            firstValue(row.starSql1, earned);
        if (row.starSql2.empty())
            total = std::to_string(GameSettings::getTotalStarCount(storyline));
        else
            firstValue(row.starSql2, total);
        starCount->setText(earned + "/" + total);
    }
    if (itemCount != nullptr)
        itemCount->setText(std::to_string(itemsHave) + "/" + std::to_string(itemsOf));
    // Repeated for the counts once their numbers are set, so that both are shown equally large.
    shareSmallerTextScale(starCount, itemCount);

    Tavrin::Widget_PushButton* textButton = ScreenSettings::copyAndFormatButton(
        dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(HW_TEXT_BUTTON)), HW_TEXT_BUTTON + key, 1, offset,
        row.textButton, none, none, false, true);
    add(textButton, 1);
    // Other storylines wait for the first star of the main one.
    if (textButton != nullptr && noStarsYet && row.storyline >= 0 && row.storyline != GC::STORYLINE_VARNO)
        textButton->setEnabled(false);
    // The alert button exists just for rows with an alert text; the text itself waits in
    // mButtonInfos.
    if (!row.alertText.empty())
        add(ScreenSettings::copyAndFormatButton(
                dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(HW_ALERT_BUTTON)), HW_ALERT_BUTTON + key,
                1, offset, none, none, none, false, false),
            1);
    // Compares the row's raw field, not the button's localized text, so the tile is found in any
    // language. If several rows match, the last one stays.
    if (row.textButton == GIFT_BUTTON)
        mGiftTileId = key;
}

void Screen_Hub::_placeLines(Tavrin::Widget_Label* line1, Tavrin::Widget_Label* line2, bool starRow, bool itemRow)
{
    if (line2 == nullptr)
        return;
    bool const counts = starRow || itemRow;
    Vector2 const p1200 = _templatePosition(HW_LINE_1);
    Vector2 const p1300 = _templatePosition(HW_LINE_2);
    if (line1 == nullptr && !counts) {
        line2->applyScaleOffset(Vector2(0.0f, 1.5f));
    } else if (line1 == nullptr) {
        line2->applyPositionOffset((p1200 - p1300) * 0.5f);
        line2->applyScaleOffset(Vector2(0.0f, 0.675f));
    } else if (!counts) {
        float const y = _templatePosition(HW_ITEM_COUNT).y - 0.5f * (p1300.y + _templatePosition(HW_STAR_COUNT).y);
        line2->applyPositionOffset(Vector2(0.0f, y));
        line2->applyScaleOffset(Vector2(0.0f, 0.675f));
    }
}

void Screen_Hub::_finishList(int rowCount)
{
    Tavrin::WidgetManager& widgets = widgetManager();
    // The templates are hidden, not removed: their positions are still read below, and they join
    // the scrolling group with the tiles.
    for (int id : {HW_TITLE, HW_MAIN_BUTTON, HW_FRAME, HW_PLAIN, HW_LINE_1, HW_LINE_2, HW_STAR_COUNT, HW_STAR_GLYPH,
                   HW_ITEM_COUNT, HW_ITEM_GLYPH, HW_TEXT_BUTTON, HW_ALERT_BUTTON})
        if (Tavrin::Widget* templateWidget = widgets.getWidget(id))
            templateWidget->setVisible(false);

    auto* content = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(HW_CONTENT));
    Tavrin::Widget* top = widgets.getWidget(HW_LIST_TOP);
    if (content == nullptr || top == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_Hub: the layout lacks the content group %d or the list top %d; the list does not scroll",
                       int(HW_CONTENT), int(HW_LIST_TOP));
        // The tiles are still finalized here, so the hub shows its list without scrolling; content
        // may be null in this call.
        _finalizeWidgets(content);
        return;
    }
    float const topY = top->getWorldPosition().y;
    float bottom = 0.0f;
    std::vector<Tavrin::Widget*> scrolling;
    // The highest id a tile can have is 2300 + 99 = 2399, so the range covers each family. The
    // widgets are collected first and moved later, because their world positions are needed to
    // find the lower end.
    for (int id = FIRST_SCROLLING_ID; id <= LAST_SCROLLING_ID; ++id) {
        Tavrin::Widget* widget = widgets.getWidget(id);
        if (widget == nullptr)
            continue;
        scrolling.push_back(widget);
        bottom = std::max(bottom, widget->getWorldPosition().y + 0.5f * drawnHeight(widget));
    }
    // Adds a margin below the last tile, half the distance from the list top to the main button
    // template: with those at y 100 and 300 the list grows by 100.
    bottom += 0.5f * (_templatePosition(HW_MAIN_BUTTON).y - top->getLocalPosition().y);

    // Placed before its members join, so that they keep their places.
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    // Centre and height together span topY to bottom: for 100 and 1700 the centre is at y 900 and
    // the height is 1600.
    static_cast<Tavrin::Widget*>(content)->setLocalPosition(Vector2(0.5f * screen.x, 0.5f * (topY + bottom)));
    content->setBaseSize(Vector2(content->getBaseSize().x, bottom - topY));
    for (Tavrin::Widget* widget : scrolling)
        content->addWidget(widget);
    // The list top has id 102, outside the collected range, so it is added by itself.
    content->addWidget(top);

    auto* area = new Tavrin::Widget_ScrollableGroup(HW_SCROLL_AREA, screen * 0.5f, screen);
    area->setGroup(content);
    area->setDirectionMask(Vector2(0.0f, 1.0f));
    // The default starting place; the snap to a storyline's tile below replaces it.
    area->snapTo(Vector2(0.5f, -1.0f));
    widgets.addWidget(area, 0);
    if (GameSettings::currentStoryline != GC::STORYLINE_VARNO) {
        // The map is ordered by tile ID, so if several tiles lead to the current storyline, the
        // one with the lowest ID is shown.
        for (auto const& entry : mButtonInfos) {
            if (entry.second.storyline == GameSettings::currentStoryline) {
                area->snapTo(HW_MAIN_BUTTON + entry.first);
                break;
            }
        }
    }
    // Counts built tiles: a list of one or two stays fixed.
    if (rowCount <= 2)
        area->setEnabled(false);
    _finalizeWidgets(content);
}

// Subtracts each family's base and looks for the rest among the tile IDs. For 2305 the rests are
// 1305, 305 and 5; if tile 5 exists, the result is the alert button of tile 5. IDs up to 99 and
// bases at least 300 apart leave no more than one match. On false, action and key are not written.
bool Screen_Hub::resolveTile(int widgetId, HubAction& action, int& key) const
{
    for (auto const& pair : HUB_ACTION_TO_WIDGET_REF_MAP) {
        int const candidate = widgetId - pair.second;
        if (mButtonInfos.count(candidate) != 0) {
            action = pair.first;
            key = candidate;
            return true;
        }
    }
    return false;
}

} // namespace Varno
