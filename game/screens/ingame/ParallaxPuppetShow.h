// The cut-scene player: reads a puppet-show file a root child per frame, then
// plays it on show time (camera moves, transitions, cues, element animations)
// and draws its puppets at their parallax depths through the main camera.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/graphics/SpriteBatch.h"

#include <map>
#include <string>

struct _xmlDoc;
struct _xmlNode;

namespace Tavrin {
class AnimationManager;
class DrawableNode;
class RenderTexture2D;
class SkeletonActor;
class SoundEffectInstance;
class Transition;
} // namespace Tavrin

namespace Varno {

// Never copied: it owns its sprites, actors, animation sets and transition.
class ParallaxPuppetShow : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    enum ElementType : int { ET_SPRITE = 0, ET_SKELETON = 1, ET_CAMERA_QUAD = 2 };
    // Ids of the engine's transition factory.
    enum TransitionType : int { TT_WIPE = 0, TT_FADE = 1, TT_BLOCK = 2 };
    // The side of the off-screen buffer camera quads are drawn through, in pixels.
    static int const RENDER_BUFFER_SIZE = 512;
    // Loading updates a show waits after its last node for its camera curves.
    static int const CAMERA_CURVE_WAIT_UPDATES = 600;

    struct ShowElement {
        Tavrin::DrawableNode* node = nullptr;       // the sprite or the actor's skeleton; null when none
        Tavrin::AnimationManager* animations = nullptr; // owned; made by the first choreography entry
        int type = ET_SPRITE;
        float depth = 0.0f;
        int layerBias = 0;
        std::string cameraName;
        Tavrin::Vector2 quadPoints[4]; // top-left, top-right, bottom-left, bottom-right
        Tavrin::SkeletonActor* actor = nullptr; // owned
        bool visible = true;
    };
    struct SceneCamera {
        Tavrin::Camera camera;
        Tavrin::CameraController controller;
        Tavrin::AnimationManager* animations = nullptr; // owned; the main camera's curves
        float curvePosX = 0.0f;
        float curvePosY = 0.0f;
        float curveHeight = 0.0f;
    };
    struct CameraMove {
        std::string cameraName;
        Tavrin::Vector2 startPos;
        Tavrin::Vector2 endPos;
        float startHeight = -1.0f; // -1 keeps the camera's height
        float endHeight = -1.0f;
        float duration = 0.0f;
    };
    struct TransitionData {
        int type = TT_FADE;
        float duration = 0.0f;
        Tavrin::PropertyList options;
    };
    struct AnimationCue {
        std::string element;
        std::string animation;
    };
    struct ColorCue {
        std::string element;
        Tavrin::Color color;
    };
    struct VisibilityCue {
        std::string element;
        bool visible = true;
    };

    typedef std::multimap<std::string, ShowElement> ElementMap;
    typedef std::map<std::string, SceneCamera> CameraMap;

    ParallaxPuppetShow();
    ~ParallaxPuppetShow();

    void init(std::string const& path);
    void start();
    void pause();
    void resume();
    // False exactly when the show is loaded and not playing.
    bool update(float dt);
    void draw();
    void recreateGraphicsContext();

    bool isLoaded() const { return mLoaded; }
    bool isPlaying() const { return mPlaying; }
    bool hasFailed() const { return mLoadFailed; }
    // Seconds of show time.
    float getTime() const { return mTime; }
    float getDuration() const { return mDuration; }
    void setSoundtrack(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& soundtrack);

    ElementMap const& getElements() const { return mElements; }
    CameraMap const& getCameras() const { return mCameras; }
    SceneCamera const* getMainCamera() const { return mMainCamera; }
    std::multimap<float, CameraMove> const& getCameraMoves() const { return mCameraMoves; }
    std::multimap<float, TransitionData> const& getTransitions() const { return mTransitions; }
    Tavrin::Transition const* getRunningTransition() const { return mTransition; }
    Tavrin::SharedPtr<Tavrin::RenderTexture2D> const& getRenderBuffer() const { return mRenderBuffer; }
    // The camera quad's texture coordinates of the last camera quad drawn.
    static Tavrin::Vector2 const* getQuadUVs();

    // The keyword tables of the file format.
    static int _stringToElementType(std::string const& text);
    static int _stringToTransitionType(std::string const& text);

private:
    // Loading (ParallaxPuppetShowLoading.cpp).
    void _loadFromXml(std::string const& path);
    void _gotXmlFile(void* parameters);
    void _parseNextNodeFromXml();
    void _doneLoading();
    void _failLoading(char const* why);
    void _readScene(_xmlNode* node);
    void _readCamera(_xmlNode* node);
    void _readCameraCurves(_xmlNode* node);
    void _readElements(_xmlNode* node);
    void _readElement(_xmlNode* node);
    void _readCameraMoves(_xmlNode* node);
    void _readTransitions(_xmlNode* node);
    void _readChoreography(_xmlNode* node);
    void _readElementAnimation(_xmlNode* node);
    void _readAnimationCues(_xmlNode* node);
    void _readColorCues(_xmlNode* node);
    void _readVisibilityCues(_xmlNode* node);
    void _freeDocument();

    // Playback (ParallaxPuppetShow.cpp).
    void _fireCameraMoves(float t0, float t1);
    void _fireTransitions(float t0, float t1);
    void _fireAnimationCues(float t0, float t1);
    void _fireColorCues(float t0, float t1);
    void _fireVisibilityCues(float t0, float t1);
    ShowElement* _findElement(std::string const& name);
    SceneCamera* _findCamera(std::string const& name);
    void _clearScene();

    // Drawing (ParallaxPuppetShowDrawing.cpp).
    void _draw(SceneCamera* camera, bool drawCameraQuads);
    void _drawVirtualCamera(ShowElement* element);
    void _setupRenderBuffer(int width, int height);

    // State of loading and playback.
    bool mLoaded;
    bool mStartWhenLoaded;
    float mTime; // seconds
    bool mPlaying;
    // The scene.
    CameraMap mCameras;
    SceneCamera* mMainCamera;
    Tavrin::SpriteBatch mBatch;
    ElementMap mElements;
    // Timed events by show time; equal times keep file order.
    std::multimap<float, CameraMove> mCameraMoves;
    std::multimap<float, TransitionData> mTransitions;
    std::multimap<float, AnimationCue> mAnimationCues;
    std::multimap<float, ColorCue> mColorCues;
    std::multimap<float, VisibilityCue> mVisibilityCues;
    Tavrin::Transition* mTransition; // owned
    float mDuration;                 // seconds; -1 when the file gives none
    // The document while it is read.
    _xmlDoc* mDoc;
    _xmlNode* mCurrentNode;
    int mPendingLoads;
    int mCameraCurveWait; // loading updates spent waiting for the camera curves
    std::string mPath;
    // The file could not be read as a show: it counts as played to its end.
    bool mLoadFailed;
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mSoundtrack;
    Tavrin::SharedPtr<Tavrin::RenderTexture2D> mRenderBuffer;
};

} // namespace Varno
