// The credits: entry notices, the hero and his restarts, the bands' sway, the
// version line and the buttons.
#include "game/screens/frontend/Screen_Credits.h"

#include "engine/animation/CharacterManager.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/ScreenBox.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameSettings.h"
#include "game/app/PageTextSizes.h"
#include "game/app/ScreenSettings.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Logger;

// Plays the hero's dance in ten-second rounds beside two swaying bands, and draws the widgets in
// three passes so that the middle one can be cut to the paper. Entering announces the page,
// requests the layout, places the hero and then fills in the version line, which needs the label
// from the layout. The layout's callback finds the bands that update moves, so until it succeeds
// they stay still. Messages leave through one category that the screen itself also listens to, and
// messageRx sorts them by id.
char const* const Screen_Credits::LAYOUT_FILE = "/Varno/Data/SN_Credits.xml";
char const* const Screen_Credits::LEVEL_FILE = "/Varno/Levels/s1_water_level";
float const Screen_Credits::ANIMATION_LENGTH = 10.0f;

namespace {

// The diagonal of the 480 x 320 screen the hero's scale was made for.
float const DESIGN_DIAGONAL = 576.8882f;
// Names both the pose given to the actor at init and the animation restarted at the end of each
// round.
char const* const HERO_ANIMATION = "Credits";

// The screen receives this category too, so what is sent here can come back to messageRx, which
// acts on CM_VERSION alone.
void broadcast(int id, Tavrin::PropertyList const& properties = Tavrin::PropertyList())
{
    Tavrin::Message message(Tavrin::MessageCategory(16), id);
    message.mProperties = properties;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

} // namespace

Screen_Credits::Screen_Credits() : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(Tavrin::MessageCategory(16))
{
    mExiting = false;
}

Screen_Credits::~Screen_Credits() = default;

void Screen_Credits::enter()
{
    OVTV_LOG_DBGPrint("[Screen_Credits] enter\n");
    Tavrin::PropertyList analytics;
    analytics.setValueForKey("Event", Tavrin::Property(std::string("page_view")));
    analytics.setValueForKey("location", Tavrin::Property(std::string("screen_credits")));
    broadcast(CM_ANALYTICS, analytics);
    // A new visit starts a full round and shows the hero again after the way into the level hid
    // him; the band phase is left as it was.
    mAnimationTimer = 0.0f;
    mHeroHidden = false;
    broadcast(CM_PAGE_SHOWN);
    _buildUI();

    mHero = Tavrin::CharacterManager::getInstancePtr()->getSkeletonActorWithID(HERO_ACTOR_ID);
    if (mHero != nullptr) {
        Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
        // The ratio of diagonals sizes the hero evenly in both directions whatever the screen's
        // shape: 480 x 320 gives 1, 960 x 640 gives 2. On the latter he stands at 537.6, 499.2.
        float const scale = std::sqrt(screen.x * screen.x + screen.y * screen.y) / DESIGN_DIAGONAL;
        mHero->init(Tavrin::Vector2(0.56f * screen.x, 0.78f * screen.y), HERO_ANIMATION, Tavrin::Vector2(scale, scale),
                    true);
        _startHeroAnimation();
    } else {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Credits: no actor %d; the hero is not shown",
                       int(HERO_ACTOR_ID));
    }
    Tavrin::Message version(Tavrin::MessageCategory(16), CM_VERSION);
    // Handed straight to the own handler instead of being broadcast. It comes after _buildUI
    // because the handler looks up the label; without one it does nothing.
    messageRx(version);
}

// Plays once only, so the repeat comes from update's timer. Callers check mHero for null first.
void Screen_Credits::_startHeroAnimation()
{
    mHero->playAnimation(HERO_ANIMATION, 0.0f, Tavrin::APM_ONCE, -1, false);
}

void Screen_Credits::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Credits>(this, &Screen_Credits::_finishedLoadingWidgets)));
}

void Screen_Credits::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Credits: layout %s not built", LAYOUT_FILE);
        return;
    }
    broadcast(CM_LAYOUT_BUILT);
    // The cast gives null for a missing widget as well as for one of another type, and update
    // sways the bands only when both were found.
    mBand1 = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(CW_BAND_1));
    mBand2 = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(CW_BAND_2));
    PageTextSizes::apply(LAYOUT_FILE, &widgetManager());
}

void Screen_Credits::update(float elapsedSeconds, bool)
{
    // With 9.99 seconds on the timer, a step of 0.02 passes the ten seconds, so the timer returns
    // to 0 and the dance restarts.
    mAnimationTimer += elapsedSeconds;
    if (mAnimationTimer < ANIMATION_LENGTH) {
        if (mHero != nullptr)
            mHero->update(elapsedSeconds);
        widgetManager().update(elapsedSeconds);
    } else {
        // The time past the end is dropped; this frame moves nothing.
        mAnimationTimer = 0.0f;
        if (mHero != nullptr)
            _startHeroAnimation();
    }
    if (mBand1 != nullptr && mBand2 != nullptr) {
        mBandPhase += elapsedSeconds;
        // Dividing by 3 gives a full sway of about 18.8 seconds. The second band follows the same
        // wave two seconds later and with a smaller reach, 0.15 against 0.2. This clock runs apart
        // from the round's timer, so a restart causes no jump.
        mBand1->setTileOffset(Tavrin::Vector2(0.2f * std::sin(mBandPhase / 3.0f), 0.0f));
        mBand2->setTileOffset(Tavrin::Vector2(0.15f * std::sin((mBandPhase - 2.0f) / 3.0f), 0.0f));
    }
}

void Screen_Credits::draw(int layer)
{
    if (layer == 0)
        return;
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    widgetManager().drawLayerRange(batch, -1, PAPER_TEXT_LAYER - 1);
    // Sprites collected in a batch are drawn at the flush, so each pass is flushed before the
    // scissor changes; otherwise the cut would fall on the wrong widgets.
    batch.flush();

    int box[4];
    // Has to follow loadScreenProjection, since the box is worked out from the matrices in force
    // at this moment.
    bool const clipped = _paperScissor(box);
    if (clipped) {
        Tavrin::GraphicsGL::setScissorEnabled(true);
        Tavrin::GraphicsGL::setScissorBox(box[0], box[1], box[2], box[3]);
    }
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgetManager().drawLayerRange(batch, PAPER_TEXT_LAYER, PAPER_TEXT_LAYER);
    batch.flush();
    // The scissor is GL state that outlasts this pass, and left on it would cut the remaining
    // widgets and the hero as well.
    if (clipped)
        Tavrin::GraphicsGL::setScissorEnabled(false);

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgetManager().drawLayerRange(batch, PAPER_TEXT_LAYER + 1, -1);
    if (isHeroDrawn())
        mHero->draw(&batch, true);
    batch.flush();
}

// Turns the paper's corners, its centre plus and minus half its drawn size, into pixels. When it
// returns false the box is left unfilled and the caller draws without a cut.
bool Screen_Credits::_paperScissor(int box[4])
{
    Tavrin::Widget* paper = widgetManager().getWidget(CW_PAPER);
    if (paper == nullptr)
        return false;
    Tavrin::Vector2 const centre = paper->getWorldPosition();
    Tavrin::Vector2 const half = paper->getDrawnSize() * 0.5f;
    float projection[16];
    float modelview[16];
    int viewport[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetIntegerv(GL_VIEWPORT, viewport);
    Tavrin::ScreenBox const pixels =
        Tavrin::ScreenBox::fromWorld(centre - half, centre + half, projection, modelview, viewport, 0);
    box[0] = pixels.x();
    box[1] = pixels.y();
    // OpenGL rejects a negative scissor size. A size of zero is valid and lets no pixel through.
    box[2] = std::max(0, pixels.width());
    box[3] = std::max(0, pixels.height());
    return true;
}

void Screen_Credits::backKeyPressed()
{
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    // Set before leaving, so a second press finds it and does not ask for the settings again.
    mExiting = true;
    ScreenSettings::goSettings(false, Tavrin::PropertyList());
}

void Screen_Credits::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    switch (widgetId) {
    case CW_BACK:
        backKeyPressed();
        break;
    case CW_TERMS:
        ScreenSettings::goTOS(true);
        break;
    case CW_PRIVACY:
        ScreenSettings::goPrivacy(true);
        break;
    case CW_PLAY_LEVEL:
        // Set before the level is requested, so that later draws already omit him.
        mHeroHidden = true;
        GameSettings::goPlayLevel(LEVEL_FILE, false, -1);
        break;
    default:
        break;
    }
}

std::string Screen_Credits::formatVersionLine(std::string const& line, std::string const& version)
{
    std::string result = line;
    // A plain text search rather than printf formatting, so other percent signs in the label do no
    // harm. "Version %s" with "2.0.1" becomes "Version 2.0.1"; a line without the placeholder
    // keeps its text.
    size_t const placeholder = result.find("%s");
    if (placeholder != std::string::npos)
        result.replace(placeholder, 2, version);
    if (result.size() > size_t(VERSION_LINE_LENGTH))
        result.resize(VERSION_LINE_LENGTH);
    return result;
}

bool Screen_Credits::messageRx(Tavrin::Message const& message)
{
    if (message.mId != CM_VERSION)
        return false;
    auto* line = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(CW_VERSION));
    // The label's own text serves as the template. Once filled in it normally holds no
    // placeholder, so a repeated message leaves the version as it stands.
    if (line != nullptr)
        line->setText(formatVersionLine(line->getText(), GameSettings::versionNumberString));
    // Never stops a message, its own included.
    return false;
}

} // namespace Varno
