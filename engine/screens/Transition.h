// An animation drawn over all screens that covers the picture, holds it while
// the screen stack changes underneath, and reveals the new one. Concrete
// transitions derive from this and share its timing, colour and caption.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/SpriteBatch.h"

#include <string>

namespace Tavrin {

class Transition {
public:
    Transition();
    // Owners (the screen manager, screens that run their own) delete through this.
    virtual ~Transition();

    virtual void setup(float duration);
    // Runs setup(duration), then reads the options every transition shares.
    virtual void setup(float duration, PropertyList const& options);
    // Returns the phase reached (a TransitionPhase).
    virtual unsigned int update(float elapsedSeconds);
    virtual void draw();

    // Option keys; readers always use these, never the literal texts.
    static const std::string tk_color;
    static const std::string tk_pauseLength;
    static const std::string tk_fontName;
    static const std::string tk_fontText;
    static const std::string tk_fontPos;
    static const std::string tk_fontScale;
    static const std::string tk_fontColor;
    static const std::string tk_fontJustification;
    static const std::string tk_blockDimensions;
    static const std::string tk_irisBladeCount;
    static const std::string tk_irisTextureName;
    static const std::string tk_irisMaxAngle;
    static const std::string tk_slideMaskTexture;
    static const std::string tk_slideMaskSize;
    static const std::string tk_slideDirection;
    static const std::string tk_wipeDirection;
    static const std::string tk_wipeDirectionIn;
    static const std::string tk_wipeDirectionOut;
    static const std::string tk_highestWidgetIndex;
    static const std::string tk_numScreensInStack;
    // Both share one text, so one option sets the in and the out direction.
    static const std::string tk_slideDirectionIn;
    static const std::string tk_slideDirectionOut;
    static const std::string tk_slideStagger;
    static const std::string tk_blockIn;
    static const std::string tk_blockOut;
    static const std::string tk_fadeIn;
    static const std::string tk_fadeOut;
    static const std::string tk_irisIn;
    static const std::string tk_irisOut;
    static const std::string tk_slideIn;
    static const std::string tk_slideOut;
    static const std::string tk_wipeIn;
    static const std::string tk_wipeOut;
    static const std::string tk_widgetSlideIn;
    static const std::string tk_widgetSlideOut;

    // What the transition and its caption are drawn with.
    SpriteBatch mSpriteBatch;
    float mElapsed;     // seconds since the start
    float mDuration;    // seconds covering and revealing
    float mPauseLength; // seconds the picture stays covered
    // Set by the concrete transition when covering completes, so that it
    // reports the covered phase once.
    bool mCovered;
    Color mColor;
    bool mTransitionIn;
    bool mTransitionOut;
    Color mFontStartColor;
    Color mFontColor;
    BitmapFont* mFont; // null: no caption
    std::string mFontText;
    Vector2 mFontPosition; // pixels
    float mFontScale;
    int mFontJustification; // a SpriteBatch::Justification
    Color mFontDrawColor;   // moved between the start colour and mFontColor by the concrete transition

protected:
    // Concrete transitions call this from draw, after drawing themselves.
    void _drawFont();

private:
    static BitmapFont* _findFont(std::string const& name);
};

} // namespace Tavrin
