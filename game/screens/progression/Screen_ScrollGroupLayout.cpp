// The scroll-group screen's widgets: the host's animated bars, and a list's
// frame, backdrops, tabs, arrows, content groups and scrolling groups.
#include "game/screens/progression/Screen_ScrollGroup.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_ScrollableGroup.h"
#include "game/app/ScreenSettings.h"

#include <algorithm>

using Tavrin::Logger;

namespace Varno {

namespace {

// Places the scroll-group screen's widgets, whose positions are centres with y growing downwards.
// For the host it records where the bars rest and then moves them to the pressed button. For a
// list, _setupList arranges everything round the viewport, copies the templates once per tab and
// yields the row pitch; _finalizeWidgets then needs the finished items to size the groups and add
// scrollers. _updateTabs shows the current tab alone, and _readyTransition saves and clears
// colours, so it has to follow the making of the widgets. Widgets of one tab are found by a
// block's first id plus the tab index.
float topEdge(Tavrin::Widget* widget)
{
    return widget->getLocalPosition().y - widget->getDrawnSize().y / 2.0f;
}

float bottomEdge(Tavrin::Widget* widget)
{
    return widget->getLocalPosition().y + widget->getDrawnSize().y / 2.0f;
}

void moveBy(Tavrin::Widget* widget, Tavrin::Vector2 const& offset)
{
    // The cast makes the call bind to Widget_Group's own applyPositionOffset, even if that
    // function is not virtual.
    if (auto* group = dynamic_cast<Tavrin::Widget_Group*>(widget))
        group->applyPositionOffset(offset);
    else
        widget->applyPositionOffset(offset);
}

} // namespace

void Screen_ScrollGroup::_setupWidgets(int tabCount, Tavrin::Vector2& itemPitch)
{
    if (mIsHost)
        _setupHost();
    else
        _setupList(tabCount, itemPitch);
}

void Screen_ScrollGroup::_setupHost()
{
    Tavrin::WidgetManager& widgets = widgetManager();
    mTransitionTable.clear();
    auto enter = [&](int id, int32_t type) {
        if (Tavrin::Widget* member = widgets.getWidget(id)) {
            TransitionInfo info;
            info.type = type;
            // Both ends begin at the position from the layout, so this has to run before anything
            // is moved. Ids that the layout lacks get no entry.
            info.start = info.end = member->getLocalPosition();
            mTransitionTable[member] = info;
        }
    };
    for (int id = HW_FOOTER_FIRST; id <= HW_FOOTER_FIRST + 8; ++id)
        enter(id, TransitionInfo::TI_FOOTER);
    for (int id = HW_HEADER_FIRST; id <= HW_HEADER_LAST; ++id)
        enter(id, TransitionInfo::TI_HEADER);
    enter(HW_BACKDROP, TransitionInfo::TI_BACKDROP);

    auto* pressed = dynamic_cast<Tavrin::Widget_PushButton*>(mPressedWidget);
    auto* copy = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(HW_BUTTON_COPY));
    auto* header = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(HW_HEADER_LABEL));
    // Without a pressed widget the table is still filled, but the bars stay where the layout put
    // them.
    if (mPressedWidget == nullptr)
        return;
    // Hidden so that the button and its copy are not seen together; exit() shows it again. This
    // happens even when the copy cannot be made.
    mPressedWidget->setVisible(false);
    if (copy == nullptr || header == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_ScrollGroup: the host layout lacks label %d or %d; the button is not copied",
                       int(HW_BUTTON_COPY), int(HW_HEADER_LABEL));
        return;
    }
    Tavrin::Vector2 const pressedSize = mPressedWidget->getBaseSize();
    copy->setBaseSize(pressedSize);
    // The copy rests at the foot as the list's tab; a button taller than the
    // strip below that point (the pause menu's, the results' find button)
    // rests higher, so the tab stands whole on the screen.
    float const screenHeight = Tavrin::ScreenCoord::sScreenSize.y;
    // On a screen 1080 high the resting y starts at 1053. A copy 100 high lowers it to 1080 - 50 =
    // 1030, while one 40 high would allow 1060 and leaves 1053. The copy's size must be set first,
    // as its drawn height is used.
    mV3.y = std::min(mV3.y, screenHeight - copy->getDrawnSize().y / 2.0f);
    Tavrin::Vector2 const headerSize = header->getBaseSize();
    // The header takes the button's width and half the height its own proportions would give: a
    // 200 by 50 header for a button 400 wide becomes 400 by 50. The test for 0 avoids a division
    // by zero.
    float const headerHeight = headerSize.x != 0.0f ? pressedSize.x * headerSize.y / headerSize.x * 0.5f : 0.0f;
    header->setBaseSize(Tavrin::Vector2(pressedSize.x, headerHeight));
    // Lines up the top edges of header and copy. The new size has to be in place already, because
    // half the drawn height enters the position.
    header->setLocalPosition(Tavrin::Vector2(copy->getLocalPosition().x,
                                             topEdge(copy) + header->getDrawnSize().y / 2.0f));
    header->_setTextTopLeft();

    // Only a push button has a texture and text to hand over; for another kind of widget the copy
    // takes just the size.
    if (pressed != nullptr) {
        copy->setBGTexture(pressed->getNormalTexture());
        copy->setText(pressed->getText());
        copy->setFont(pressed->getFontName());
        copy->setTextColor(pressed->getTextColor());
        copy->setTextScale(pressed->getTextScale());
        copy->_setTextTopLeft();
    }

    // Vertical distance only: a button at y 300 and a copy at y 1000 give (0, -700).
    Tavrin::Vector2 const d(0.0f, mPressedWidget->getLocalPosition().y - copy->getLocalPosition().y);
    // Read before the loop below, which moves the copy as well, since it is one of the footer
    // entries.
    mV1 = mV2 = copy->getLocalPosition() + d;
    float const pressedX = mPressedWidget->getLocalPosition().x;
    for (auto& entry : mTransitionTable) {
        moveBy(entry.first, d);
        // Only end.x changes, so the second move is purely horizontal: a start.x of 480 and a
        // button at 700 shift the member by 220. The start position stays as recorded.
        entry.second.end.x = pressedX;
        moveBy(entry.first, entry.second.end - entry.second.start);
    }
}

void Screen_ScrollGroup::_setupList(int tabCount, Tavrin::Vector2& itemPitch)
{
    Tavrin::WidgetManager& widgets = widgetManager();
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::Widget* viewport = widgets.getWidget(LW_VIEWPORT);
    // All further placing is measured from the viewport, so without it nothing is built and
    // itemPitch keeps the caller's value.
    if (viewport == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_ScrollGroup: the list layout has no list area %d; no tabs are made", int(LW_VIEWPORT));
        return;
    }
    Tavrin::Vector2 const viewSize = viewport->getDrawnSize();
    Tavrin::Vector2 const viewPos = viewport->getLocalPosition();
    // A viewport centred at y 500 and 600 high runs from 200 to 800; the examples below use these
    // numbers.
    float const viewTop = viewPos.y - viewSize.y / 2.0f;
    float const viewBottom = viewPos.y + viewSize.y / 2.0f;
    float const viewLeft = viewPos.x - viewSize.x / 2.0f;

    // The frame.
    Tavrin::Widget* left = widgets.getWidget(LW_FRAME_LEFT);
    // The left edge's width serves as the thickness of all four edges, and is 0 if that edge is
    // missing.
    float const thickness = left != nullptr ? left->getBaseSize().x : 0.0f;
    for (int id : {int(LW_FRAME_LEFT), int(LW_FRAME_RIGHT)})
        if (Tavrin::Widget* edge = widgets.getWidget(id))
            edge->setBaseSize(Tavrin::Vector2(thickness, viewport->getBaseSize().y));
    for (int id : {int(LW_FRAME_TOP), int(LW_FRAME_BOTTOM)})
        if (Tavrin::Widget* edge = widgets.getWidget(id))
            edge->setBaseSize(Tavrin::Vector2(viewport->getBaseSize().x, thickness));
    Tavrin::Widget* frameTop = widgets.getWidget(LW_FRAME_TOP);
    Tavrin::Widget* frameBottom = widgets.getWidget(LW_FRAME_BOTTOM);
    if (Tavrin::Widget* shadow = widgets.getWidget(LW_SHADOW_BOTTOM)) {
        if (frameBottom != nullptr)
            shadow->setLocalPosition(Tavrin::Vector2(frameBottom->getLocalPosition().x,
                                                     topEdge(frameBottom) - shadow->getDrawnSize().y / 2.0f));
        Tavrin::Vector2 const size = shadow->getBaseSize();
        // The height is negated only after the shadow has been placed, because the placement needs
        // it positive. A second pass over the same widget would turn the sign back.
        shadow->setBaseSize(Tavrin::Vector2(size.x, -size.y));
    }
    if (Tavrin::Widget* shadow = widgets.getWidget(LW_SHADOW_TOP)) {
        if (frameTop != nullptr) {
            // Below a visible frame the shadow starts at the frame's lower edge; a hidden frame
            // takes up no room, so the shadow starts at its upper edge.
            float const edge = frameTop->isVisible() ? bottomEdge(frameTop) : topEdge(frameTop);
            shadow->setLocalPosition(
                Tavrin::Vector2(frameTop->getLocalPosition().x, edge + shadow->getDrawnSize().y / 2.0f));
        }
    }

    // The tab and marker templates sit on the list's top left.
    Tavrin::Widget* tabTemplate = widgets.getWidget(LW_TAB_TEMPLATE);
    if (tabTemplate != nullptr) {
        Tavrin::Vector2 const size = tabTemplate->getDrawnSize();
        // The left edges meet, and the tab overlaps the list by a fortieth of its height: 80 high
        // with the list's top at 200, its centre is at 162 and its foot at 202.
        Tavrin::Vector2 const target(viewLeft + size.x / 2.0f, viewTop - 0.475f * size.y);
        Tavrin::Vector2 const shift = target - tabTemplate->getLocalPosition();
        tabTemplate->applyPositionOffset(shift);
        // The marker gets the same shift and not a position of its own, which keeps its place
        // relative to the tab.
        if (Tavrin::Widget* marker = widgets.getWidget(LW_MARKER_TEMPLATE))
            marker->applyPositionOffset(shift);
    }

    if (auto* pulse = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_PULSE_COLOUR)))
        mPulseColor = pulse->getBGColor();

    // Tiled backdrops above, behind and below the list, seamless.
    auto* above = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_BACKDROP_TOP));
    auto* behind = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_BACKDROP_MIDDLE));
    auto* below = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_BACKDROP_BOTTOM));
    // The three are sized as one column, so if one is missing, none of them is touched.
    if (above != nullptr && behind != nullptr && below != nullptr) {
        float const w = above->getDrawnSize().x;
        float const t = viewTop;
        // Fills the screen from y 0 to the list's top: 200 high, centred at 100. It comes first
        // because the other two take their x, and the middle one also its y, from it.
        above->setBaseSize(Tavrin::Vector2(w, t));
        above->setLocalPosition(Tavrin::Vector2(above->getLocalPosition().x, t / 2.0f));
        behind->setBaseSize(Tavrin::Vector2(w, viewSize.y));
        // 100 + (600 + 200) / 2 = 500, which puts the middle part right under the upper one and
        // exactly behind the viewport.
        behind->setLocalPosition(Tavrin::Vector2(
            above->getLocalPosition().x, above->getLocalPosition().y + (viewSize.y + above->getDrawnSize().y) / 2.0f));
        // The rest of the screen: 1080 - 800 = 280 high, centred at 940.
        float const b = screen.y - viewBottom;
        below->setBaseSize(Tavrin::Vector2(w, b));
        below->setLocalPosition(Tavrin::Vector2(above->getLocalPosition().x, screen.y - b / 2.0f));
        if (Tavrin::Widget* overlay = widgets.getWidget(LW_OVERLAY_TOP)) {
            overlay->setLocalPosition(above->getLocalPosition());
            overlay->setBaseSize(above->getBaseSize());
        }
        if (Tavrin::Widget* overlay = widgets.getWidget(LW_OVERLAY_BOTTOM)) {
            overlay->setLocalPosition(below->getLocalPosition());
            overlay->setBaseSize(below->getBaseSize());
        }
        for (Tavrin::Widget_Label* tiled : {above, behind, below})
            tiled->setTile(Tavrin::Vector2(1.5f, 0.0f), 1.0f);
        // Read after sizing and tiling, since the values depend on the size. Each part continues
        // where the one above it ends: values of 0.4 and 1.2 give offsets of 0, 0.4 and 1.6.
        float const o100 = above->getTileOffsetBySize().y;
        float const o101 = behind->getTileOffsetBySize().y;
        above->setTileOffset(Tavrin::Vector2(0.0f, 0.0f));
        behind->setTileOffset(Tavrin::Vector2(0.0f, o100));
        below->setTileOffset(Tavrin::Vector2(0.0f, o100 + o101));
        // All three need the same speed, or the pattern would drift apart at the joins.
        for (Tavrin::Widget_Label* tiled : {above, behind, below})
            tiled->setTileAnimation(mTileScrollSpeed);
    }

    // The per-tab widgets.
    auto* tabButton = dynamic_cast<Tavrin::Widget_PushButton*>(tabTemplate);
    auto* marker = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_MARKER_TEMPLATE));
    auto* upArrow = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_UP_ARROW_TEMPLATE));
    auto* downArrow = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(LW_DOWN_ARROW_TEMPLATE));
    Tavrin::Widget* groupTemplate = widgets.getWidget(LW_GROUP_TEMPLATE);
    // Passed along with the tab's index for tabs and markers. The arrows get index 0 and no step,
    // so every tab's arrows share the template's place.
    Tavrin::Vector2 const tabStep(tabButton != nullptr ? tabButton->getBaseSize().x : 0.0f, 0.0f);
    Tavrin::Vector2 const none;
    // A count of 0 or -1 makes nothing. The id blocks hold 49 tabs: a fiftieth would get id 750,
    // which is the marker template's.
    for (int i = 0; i < tabCount; ++i) {
        Tavrin::Vector2 const groupPos = groupTemplate != nullptr ? groupTemplate->getLocalPosition() : viewPos;
        Tavrin::Vector2 const groupSize = groupTemplate != nullptr ? groupTemplate->getBaseSize() : viewSize;
        // Position and size are provisional; _finalizeWidgets sets both once the items are known.
        auto* group = new Tavrin::Widget_Group(LW_GROUP_FIRST + i, groupPos, groupSize);
        if (groupTemplate != nullptr)
            group->setLayer(groupTemplate->getLayer());
        widgets.addWidget(group, 0);
        // Tabs beyond the end of mTabNames get an empty name instead of reading past the vector.
        std::string const name = i < static_cast<int>(mTabNames.size()) ? mTabNames[i] : std::string();
        if (Tavrin::Widget_PushButton* tab = ScreenSettings::copyAndFormatButton(
                tabButton, LW_TAB_FIRST + i, i, tabStep, name, "", "", false, true)) {
            tab->setLayer(tabButton->getLayer());
            widgets.addWidget(tab, 0);
        }
        if (Tavrin::Widget_Label* mark = ScreenSettings::copyAndFormatLabel(marker, LW_MARKER_FIRST + i, i, tabStep,
                                                                             "", "", false, false, false)) {
            mark->setVisible(false);
            mark->setLayer(marker->getLayer());
            widgets.addWidget(mark, 1);
        }
        if (Tavrin::Widget_Label* up =
                ScreenSettings::copyAndFormatLabel(upArrow, LW_UP_ARROW_FIRST + i, 0, none, "", "", false, false, false)) {
            up->setLayer(upArrow->getLayer());
            widgets.addWidget(up, 1);
        }
        if (Tavrin::Widget_Label* down = ScreenSettings::copyAndFormatLabel(downArrow, LW_DOWN_ARROW_FIRST + i, 0, none,
                                                                             "", "", false, false, false)) {
            down->setLayer(downArrow->getLayer());
            widgets.addWidget(down, 1);
        }
    }

    Tavrin::Widget* first = widgets.getWidget(LW_SEPARATOR);
    Tavrin::Widget* last = widgets.getWidget(LW_ROW_BUTTON);
    // One row runs from the separator's top to the button's foot, plus a tenth as a gap: from 150
    // to 350 the pitch is 220. If either widget is missing, itemPitch stays as it was.
    if (first != nullptr && last != nullptr)
        itemPitch = Tavrin::Vector2(0.0f, 1.1f * (bottomEdge(last) - topEdge(first)));
}

void Screen_ScrollGroup::_finalizeWidgets(int tabCount, std::map<Tavrin::Widget*, int> const& itemTabs)
{
    Tavrin::WidgetManager& widgets = widgetManager();
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    // The templates have served their purpose once the copies exist, and would otherwise show
    // among them.
    for (int id : {int(LW_GROUP_TEMPLATE), int(LW_MARKER_TEMPLATE), int(LW_TAB_TEMPLATE), int(LW_ROW_TITLE),
                   int(LW_SEPARATOR), int(LW_COLUMN_0), int(LW_COLUMN_1), int(LW_COLUMN_2), int(LW_ROW_BUTTON),
                   int(LW_BADGE), int(LW_UP_ARROW_TEMPLATE), int(LW_DOWN_ARROW_TEMPLATE)}) {
        Tavrin::Widget* hidden = widgets.getWidget(id);
        if (auto* group = dynamic_cast<Tavrin::Widget_Group*>(hidden))
            group->setVisible(false);
        else if (hidden != nullptr)
            hidden->setVisible(false);
    }
    Tavrin::Widget* viewport = widgets.getWidget(LW_VIEWPORT);
    if (viewport == nullptr)
        return;
    Tavrin::Vector2 const viewSize = viewport->getDrawnSize();
    Tavrin::Vector2 const viewPos = viewport->getLocalPosition();
    for (int i = 0; i < tabCount; ++i) {
        auto* group = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(LW_GROUP_FIRST + i));
        if (group == nullptr)
            continue;
        float top = 10000.0f;
        // Starting at the view's height means the group reaches at least to the foot of the view,
        // however few items the tab has.
        float bottom = viewSize.y;
        for (auto const& item : itemTabs) {
            if (item.second != i)
                continue;
            top = std::min(top, topEdge(item.first));
            bottom = std::max(bottom, bottomEdge(item.first));
        }
        bool const fits = bottom <= viewSize.y;
        // In a view 600 high, items from 20 to 900 do not fit: the group is centred at 460 and is
        // 880 * 1.1 = 968 high. Items from 20 to 400 leave the bottom at 600, giving a centre of
        // 310 and a height of 580.
        float const factor = fits ? 1.0f : 1.1f;
        group->setLocalPosition(Tavrin::Vector2(viewPos.x, (top + bottom) / 2.0f));
        group->setBaseSize(Tavrin::Vector2(viewSize.x, (bottom - top) * factor));
        // A second pass is needed because the group's place and size depend on all of the tab's
        // items.
        for (auto const& item : itemTabs) {
            if (item.second != i)
                continue;
            group->addWidget(item.first);
            widgets.addWidget(item.first, 2);
        }
        // As wide as the screen but only as high as the viewport, so the scrolling area reaches
        // beyond the list's sides.
        auto* scroller = new Tavrin::Widget_ScrollableGroup(LW_SCROLL_FIRST + i, viewPos,
                                                            Tavrin::Vector2(screen.x, viewSize.y));
        scroller->setGroup(group);
        scroller->setDirectionMask(Tavrin::Vector2(0.0f, 1.0f));
        scroller->snapTo(Tavrin::Vector2(0.0f, -1.0f));
        widgets.addWidget(scroller, 0);
        // The mask is cleared only after the snap, which is made with vertical movement still
        // allowed. With both directions at 0, a tab that fits does not scroll.
        if (fits)
            scroller->setDirectionMask(Tavrin::Vector2(0.0f, 0.0f));
    }
    ScreenSettings::setTextToSmallestScale(&widgets, LW_TAB_FIRST, LW_TAB_LAST, -1);
    // Starts one past LW_ROW_TITLE, so the hidden template has no say in the common text scale.
    ScreenSettings::setTextToSmallestScale(&widgets, LW_ROW_TITLE + 1, LW_ROW_TITLE_LAST, -1);
}

void Screen_ScrollGroup::_updateTabs()
{
    // -1 is the initial count and means that no tabs have been set up yet.
    if (mTabCount == -1)
        return;
    Tavrin::WidgetManager& widgets = widgetManager();
    auto* currentLook = dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(LW_TAB_CURRENT_LOOK));
    auto* otherLook = dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(LW_TAB_OTHER_LOOK));
    for (int i = 0; i < mTabCount; ++i) {
        bool const current = i == mCurrentTab;
        auto* tab = dynamic_cast<Tavrin::Widget_PushButton*>(widgets.getWidget(LW_TAB_FIRST + i));
        // Two layout buttons serve as patterns for the current and the other tabs; if one is
        // missing, the tabs that need it keep their look.
        Tavrin::Widget_PushButton* look = current ? currentLook : otherLook;
        if (tab != nullptr && look != nullptr) {
            tab->setNormalTexture(look->getNormalTexture());
            tab->setTextColor(look->getTextColor());
            tab->setTextHilightColor(look->getTextHilightColor());
            tab->setFont(look->getFontName());
            tab->_applyTile();
        }
        // Group and scroller switch together, so just the shown tab has an enabled scroller.
        if (auto* group = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(LW_GROUP_FIRST + i)))
            group->setVisible(current);
        if (Tavrin::Widget* scroller = widgets.getWidget(LW_SCROLL_FIRST + i))
            scroller->setEnabled(current);
        // The current tab's arrows are hidden as well, so a tab change leaves no old arrow behind.
        for (int id : {LW_UP_ARROW_FIRST + i, LW_DOWN_ARROW_FIRST + i})
            if (Tavrin::Widget* arrow = widgets.getWidget(id))
                arrow->setVisible(false);
    }
}

void Screen_ScrollGroup::_readyTransition()
{
    // A value above 0 makes update() run the transition instead of the arrows.
    mTransitionTime = mIsHost ? HOST_TRANSITION_TIME : LIST_TRANSITION_TIME;
    Tavrin::WidgetManager& widgets = widgetManager();
    int const highest = widgets.getHighestWidgetId();
    Tavrin::Color const clear(0, 0, 0, 0);
    Tavrin::Color const black(0, 0, 0, 255);
    // The host's named ids end at 31, so its bars keep their colours. Widgets added after this
    // call are not faded.
    for (int id = LW_FIRST_FADED; id <= highest; ++id) {
        Tavrin::Widget* faded = widgets.getWidget(id);
        if (faded == nullptr)
            continue;
        if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(faded)) {
            // Saved before being cleared. A second call without restoring the colours in between
            // would save the cleared ones and lose the originals.
            mSavedColors[faded] = std::make_pair(label->getBGColor(), label->getTextColor());
            label->setBGColor(clear);
            label->setTextColor(clear);
        } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(faded)) {
            mSavedColors[faded] = std::make_pair(button->getNormalColor(), button->getTextColor());
            button->setNormalColor(clear);
            button->setTextColor(clear);
        } else {
            // Other kinds of widget get an entry too, with black as a filler, but their look is
            // not changed here.
            mSavedColors[faded] = std::make_pair(black, black);
        }
    }
}

} // namespace Varno
