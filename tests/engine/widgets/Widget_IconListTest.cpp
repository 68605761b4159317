// The icon list under scripted fingers: scroll range, taps that report once,
// margin taps, elastic top settling at 1, revealing a selection, and column
// counts that cannot be laid out staying finite.
#include "support/GestureFixture.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/widgets/Widget_IconList.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Tavrin::Vector2;
using Tavrin::Widget_IconList;

// Each test builds its list with addList(), whose geometry the expected numbers come from. The
// width is 3 x 64 for the icons, 2 x 4 between them and 2 x 8 at the sides, and the inner box is
// 200 - 2 x 8 = 184 high.
class IconListTest : public TestSupport::GestureFixture {
protected:
    // 216 x 200 at (640, 360): icon 0 is centred at (572, 300), cells are 68 apart.
    Widget_IconList* addList(int icons, int columns = 3)
    {
        list = new Widget_IconList(5, Vector2(640, 360), Vector2(64, 64), columns, 200, 8, 4);
        manager.addWidget(list, 0);
        // Icon i gets texture 20 + i and ID 100 + i, so a drawn texture or a reported ID tells
        // which icon it was.
        for (int i = 0; i < icons; ++i)
            list->addIcon(TestSupport::standInTexture("/icon.png", 20 + i), 100 + i);
        return list;
    }
    // Three updates are read after the lift, so a tap reported twice gives two IDs and fails the
    // comparison. Anything reported while the finger is still down is dropped.
    std::vector<int> tap(float x, float y)
    {
        down(1, x, y);
        frame();
        up(1);
        std::vector<int> ids;
        for (int i = 0; i < 3; ++i)
            for (auto const& event : frame())
                ids.push_back(event.ret.intValue1);
        return ids;
    }

    Widget_IconList* list = nullptr;
};

TEST_F(IconListTest, TenIconsInThreeColumnsScrollDown88)
{
    addList(10);
    EXPECT_EQ(list->getBaseSize(), Vector2(216, 200));
    // Ten icons need four rows, each counted with its gap: 4 x 68 = 272, less the 184 of the inner
    // box, leaves 88 to scroll.
    EXPECT_FLOAT_EQ(list->getLowestScroll(), -88);
}

TEST_F(IconListTest, TapsChooseTheIconUnderTheFingerOnce)
{
    addList(10);
    struct Row {
        char const* name;
        Vector2 at;
        std::vector<int> ids;
    };
    // At x 744 the finger is 204 right of the first cell's left edge at 540. 204 / 68 gives column
    // 3 of row 0, which is index 3 and so ID 103.
    for (Row const& row : std::vector<Row>{
             {"first icon", {572, 300}, {100}},
             {"second row, second column", {640, 368}, {104}},
             {"right margin picks the next row", {744, 300}, {103}},
             {"past the last icon", {640, 436 + 68}, {}},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tap(row.at.x, row.at.y), row.ids);
    }
    // The selection is an index and not an ID, and the tap that chose nothing leaves the earlier
    // one in place.
    EXPECT_EQ(list->getSelectedIcon(), 3);
}

TEST_F(IconListTest, AFingerThatMovesChoosesNothing)
{
    addList(10);
    down(1, 572, 300);
    frame();
    // The finger stays on icon 0, which spans y 268 to 332, yet 10 pixels of travel already make
    // this no tap.
    move(1, 572, 290);
    frame();
    up(1);
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(frame().empty());
}

TEST_F(IconListTest, DraggedPastTheTopItFollowsAtHalfSpeedAndSettlesAt1)
{
    addList(10);
    down(1, 640, 300);
    frame();
    move(1, 640, 340);
    frame();
    EXPECT_FLOAT_EQ(list->getScroll(), 20);
    move(1, 640, 340);
    frame(); // holds still, so no coasting speed is left
    up(1);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_FLOAT_EQ(list->getScroll(), 1);
}

TEST_F(IconListTest, SelectingAnIconBelowScrollsTwoIconHeightsPerSecondUntilItShows)
{
    addList(10);
    list->selectIconWithID(109); // row 3, its bottom 88 below the inner box
    // One frame scrolls 2 x 64 x 0.25 = 32. 88 is no multiple of that, so the later frames also
    // check that the scroll ends exactly on the limit.
    frame(0.25f);
    EXPECT_FLOAT_EQ(list->getScroll(), -32);
    for (int i = 0; i < 10; ++i)
        frame(0.25f);
    EXPECT_FLOAT_EQ(list->getScroll(), -88); // shown, and back within the scroll range
}

TEST_F(IconListTest, ColumnCountsBelowOneLayOutOneColumnWithoutNaN)
{
    for (int columns : {-1, 0}) {
        SCOPED_TRACE(columns);
        // The manager destroys the list of the previous pass here, so the old pointer must not be
        // used until addList() replaces it.
        manager.clearAndDestroyAllWidgets();
        addList(4, columns);
        EXPECT_TRUE(std::isfinite(list->getLowestScroll()));
        EXPECT_EQ(list->getBaseSize(), Vector2(80, 200));
        list->selectIconWithID(103);
        down(1, 640, 300);
        frame();
        up(1);
        frame();
        for (int i = 0; i < 20; ++i)
            frame();
        EXPECT_TRUE(std::isfinite(list->getScroll()));
        Tavrin::SpriteBatch batch;
        batch.start();
        list->draw(&batch);
        for (auto const& layer : batch.getLayers())
            for (auto* action : layer.second)
                for (auto const& v : action->verts)
                    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.v));
    }
}

TEST_F(IconListTest, IconsCutByTheInnerBoxKeepTheirVisibleFraction)
{
    addList(10);
    list->setLayer(2);
    Tavrin::SpriteBatch batch;
    batch.start();
    list->draw(&batch);
    // Row 2 spans 136 + 8 - 100 = 44 to 108 below the centre; the inner box ends at 92.
    float top = 1e9f, bottom = -1e9f, minV = 1e9f, maxV = -1e9f;
    // With the list on layer 2 its icons are drawn on layer 3. Texture 26 is icon 6, the first of
    // row 2.
    for (auto* action : batch.getLayers().at(3)) {
        if (action->textureName != 26)
            continue;
        for (auto const& v : action->verts) {
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
            minV = std::min(minV, v.v);
            maxV = std::max(maxV, v.v);
        }
    }
    EXPECT_NEAR(top, 360 + 44, 1e-3);
    EXPECT_NEAR(bottom, 360 + 92, 1e-3);
    // 92 - 44 = 48 of the 64 pixels show, so the texture range has to shrink by the same share or
    // the icon would look squashed.
    EXPECT_NEAR(maxV - minV, 48.0f / 64.0f, 1e-4);
    for (auto* action : batch.getLayers().at(3))
        EXPECT_NE(action->textureName, 29u) << "row 3 lies wholly below the inner box";
}

} // namespace
