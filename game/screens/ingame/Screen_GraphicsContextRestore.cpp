// The graphics-context restore page: its widgets, the reload and the rebuild.
#include "game/screens/ingame/Screen_GraphicsContextRestore.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "platform/ovtv.h"

#include <algorithm>

namespace Varno {

namespace {

// Brings textures back after the graphics context was lost, one per update, while a bar shows how
// far it has got. enter builds the page, whose own pictures are reloaded on the spot, and then
// counts what is still lost. update reloads one texture per call and moves the bar; once nothing
// is left, _finish rebuilds the screens and takes the page off the stack. texturesLoaded and
// texturesToLoad link these steps: enter sets both, and _buildUI leaves them alone because it can
// run again in the middle of the work.
char const* const kPattern = "/Varno/Textures/ui_popup_collectible_pattern.pvr";
char const* const kBarEmpty = "/Varno/Textures/ui_loading_empty.png";
char const* const kBarFull = "/Varno/Textures/ui_loading_full.png";
char const* const kFont = "outlined";
// The bar's width to height.
float const kBarAspect = 3.75f;

Tavrin::SharedPtr<Tavrin::Texture> reloadedAtOnce(Tavrin::TextureManager* textures, char const* name)
{
    Tavrin::SharedPtr<Tavrin::Texture> texture =
        textures->getTexture(name, Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    // The reload is asked for even though the texture was just fetched: the manager may hand out
    // an object it held before the loss, and having the object says nothing about its picture.
    texture->reload(Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
    return texture;
}

} // namespace

Tavrin::Color const Screen_GraphicsContextRestore::LABEL_COLOUR = Tavrin::Color(175, 59, 2, 255);

Screen_GraphicsContextRestore::Screen_GraphicsContextRestore() : ZephScreen(SCREEN_TYPE) {}

Screen_GraphicsContextRestore::~Screen_GraphicsContextRestore() = default;

void Screen_GraphicsContextRestore::loadPropertyList(Tavrin::PropertyList const&) {}

void Screen_GraphicsContextRestore::enter()
{
    // The page is built before the count below, so the textures it reloads for itself are not
    // meant to be part of the progress.
    _buildUI();
    texturesLoaded = 0;
    // With 9 textures still lost this gives 10, and the ninth reload puts the bar at 0.9. The max
    // matters: a count of -1 turned into unsigned and raised by one would wrap to 0, and
    // _showProgress divides by this number.
    texturesToLoad = static_cast<unsigned int>(std::max(0, Tavrin::TextureManager::getInstancePtr()->countInvalidateTextures())) + 1;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_NOTICE,
                           "Screen_GraphicsContextRestore: %u textures to reload", texturesToLoad - 1);
}

void Screen_GraphicsContextRestore::_buildUI()
{
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    // These three come back first, so the page can be drawn while the rest is still lost.
    Tavrin::SharedPtr<Tavrin::Texture> const empty = reloadedAtOnce(textures, kBarEmpty);
    Tavrin::SharedPtr<Tavrin::Texture> const pattern = reloadedAtOnce(textures, kPattern);
    Tavrin::SharedPtr<Tavrin::Texture> const full = reloadedAtOnce(textures, kBarFull);

    // The glyph pages are textures of their own and need the same early reload, or the word would
    // be drawn from lost pictures. A missing font costs the page its word and nothing else.
    Tavrin::BitmapFont* font = Tavrin::FontManager::getInstancePtr()->getFont(kFont);
    if (font != nullptr)
        for (Tavrin::SharedPtr<Tavrin::Texture> const& page : font->mPageTextures)
            if (!page.isNull())
                page->reload(Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST);

    Tavrin::Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    // On a screen of 1024 by 768 the bar is 409.6 wide and about 109.2 high, centred at (512,
    // 528). The label's box has the same size and sits one bar height further down, so it touches
    // the bar's lower edge.
    Tavrin::Vector2 const barSize(0.4f * screen.x, 0.4f * screen.x / kBarAspect);
    Tavrin::Vector2 const barCentre(0.5f * screen.x, 0.6875f * screen.y);

    auto* background = new Tavrin::Widget_Label(RW_BACKGROUND, screen * 0.5f, screen, pattern);
    background->setTile(Tavrin::Vector2(1.5f, 0.0f), 1.0f);
    // Layer 0 puts the pattern behind the bar and the word on layer 1, although it is added after
    // them.
    background->setLayer(0);
    auto* bar = new Tavrin::Widget_ProgressBar(RW_BAR, barCentre, barSize, empty, full, 0.0f,
                                               Tavrin::Widget_ProgressBar::FM_CROP);
    bar->setLayer(1);
    if (font != nullptr) {
        auto* label = new Tavrin::Widget_Label(RW_LABEL, barCentre + Tavrin::Vector2(0.0f, barSize.y), barSize,
                                               Tavrin::SharedPtr<Tavrin::Texture>(), Tavrin::TextManager::getString("LOADING"),
                                               kFont, 0.0f, Tavrin::Widget_Label::VA_CENTER, Tavrin::Widget_Label::HA_CENTER);
        label->setTextColor(LABEL_COLOUR);
        label->setLayer(1);
        widgetManager().addWidget(label, 0);
    } else {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Screen_GraphicsContextRestore: no font \"%s\"; the page shows no word", kFont);
    }
    widgetManager().addWidget(bar, 0);
    widgetManager().addWidget(background, 0);
}

void Screen_GraphicsContextRestore::exit() {}

void Screen_GraphicsContextRestore::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
    // False means that no lost texture was left, so finishing takes an update of its own: with 3
    // lost textures, three updates reload and the fourth finishes.
    if (!Tavrin::TextureManager::getInstancePtr()->reloadNextInvalidTexture()) {
        _finish();
        return;
    }
    ++texturesLoaded;
    _showProgress();
}

void Screen_GraphicsContextRestore::_showProgress()
{
    // The bar is looked up by id each time because a rebuild replaces the widgets, and a kept
    // pointer would then refer to the old one.
    if (auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(widgetManager().getWidget(RW_BAR))) {
        // Both counts become floats before the division; as integers, 3 / 10 would give 0.
        float const value = static_cast<float>(texturesLoaded) / static_cast<float>(texturesToLoad);
        // The clamp covers textures lost after enter counted them: 12 reloaded out of 10 still
        // shows a full bar.
        bar->updateValue(std::min(1.0f, std::max(0.0f, value)));
    }
}

void Screen_GraphicsContextRestore::_finish()
{
    // The atlas pictures are attached again before the screens are rebuilt, so the rebuild finds
    // them in place.
    Tavrin::TextureManager::getInstancePtr()->reloadSubTextures();
    // This page is rebuilt too; its new bar keeps the progress for its last frame.
    Tavrin::ScreenManager::recreateGraphicsContext();
    // With nothing reloaded the new bar already stands at its starting value of 0.
    if (texturesLoaded > 0)
        _showProgress();
    Tavrin::ScreenManager::popScreen();
    Tavrin::ScreenManager::commitScreenChanges();
    OVTV_LOG_DBGPrint("[Screen_GraphicsContextRestore] restored %u textures; every screen rebuilt\n", texturesLoaded);
}

void Screen_GraphicsContextRestore::draw(int layer)
{
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (layer == 1) {
        Tavrin::Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
        // Without the menus' depth shift.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The origin is the top left corner, x runs right and y runs down in screen pixels, which
        // matches the positions worked out in _buildUI.
        glOrthof(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // This blend suits colours already multiplied by their alpha: the source is added as it
        // is, and only what lies beneath is dimmed.
        Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Covers whatever the screens below drew with their lost textures.
        batch.drawQuadColored(screen * 0.5f, 0.0f, screen, Tavrin::Color(0, 0, 0, 255));
        // The black quad is sent off before the widgets are batched, so the layered batch cannot
        // sort it over them.
        batch.flush();
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        widgetManager().drawAll(batch);
    }
    batch.flush();
}

void Screen_GraphicsContextRestore::handleEvent(int, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*) {}

} // namespace Varno
