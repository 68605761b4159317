// Drawing a puppet show: the puppets through the main camera at their
// parallax depths, camera quads through the off-screen buffer, the running
// transition on top.
#include "game/screens/ingame/ParallaxPuppetShow.h"

#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/RenderTexture2D.h"
#include "engine/graphics/Sprite.h"
#include "engine/screens/Transition.h"

#include <GLES/gl.h>

namespace Varno {

using Tavrin::Vector2;

namespace {

// Recomputed by every camera quad; one array, so a frame makes none.
Vector2 quadUVs[4];

void loadShowModelView()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
}

void loadCameraProjection(Tavrin::Camera& camera)
{
    Tavrin::SpriteBatch::setCameraProjectionMatrix(camera.mPosition, camera.mSize);
    loadShowModelView();
}

} // namespace

Vector2 const* ParallaxPuppetShow::getQuadUVs()
{
    return quadUVs;
}

void ParallaxPuppetShow::draw()
{
    if (mLoaded && mMainCamera != nullptr)
        _draw(mMainCamera, true);
}

// Also draws the inside of a camera quad: _drawVirtualCamera calls back with drawCameraQuads
// false. Without that a quad would draw itself inside itself without end.
void ParallaxPuppetShow::_draw(SceneCamera* camera, bool drawCameraQuads)
{
    if (camera == nullptr)
        return;
    mBatch.start(Tavrin::SpriteBatch::BM_IMMEDIATE_LAYERS);
    loadCameraProjection(camera->camera);
    Vector2 const c = camera->camera.mPosition;
    for (auto& entry : mElements) {
        ShowElement& element = entry.second;
        if (!element.visible)
            continue;
        if (element.type == ET_SPRITE && element.node != nullptr) {
            auto* sprite = static_cast<Tavrin::Sprite*>(element.node);
            // Depth pushes a puppet away from the camera's position by depth times its distance.
            // At depth 0.5, with p.x 100 and c.x 40, it is drawn at 130; at depth 0 it stays at
            // 100. Its own position is put back after drawing, or the shift would add up from
            // frame to frame.
            Vector2 const p = sprite->getLocalPosition();
            sprite->setLocalPosition(Vector2(p.x + element.depth * (p.x - c.x), p.y + element.depth * (p.y - c.y)));
            sprite->draw(&mBatch);
            sprite->setLocalPosition(p);
        } else if (element.type == ET_SKELETON && element.actor != nullptr && element.actor->getSkeleton() != nullptr) {
            Vector2 const q = element.actor->getSkeleton()->getWorldPosition();
            element.actor->setPosition(Vector2(q.x + element.depth * (q.x - c.x), q.y + element.depth * (q.y - c.y)));
            element.actor->draw(&mBatch, true);
            element.actor->setPosition(q);
        } else if (element.type == ET_CAMERA_QUAD && drawCameraQuads) {
            _drawVirtualCamera(&element);
        }
    }
    // Puppets still in the batch go out first, so the transition covers them.
    mBatch.flush();
    if (mTransition != nullptr)
        mTransition->draw();
}

void ParallaxPuppetShow::_drawVirtualCamera(ShowElement* element)
{
    SceneCamera* camera = _findCamera(element->cameraName);
    if (camera == nullptr || mRenderBuffer.isNull())
        return;
    // What the main view has batched so far must be drawn before the buffer is bound, or it would
    // end up in the quad's picture.
    mBatch.flush();
    mRenderBuffer->bind();
    float const bufferWidth = mRenderBuffer->getContentSize().x;
    float const bufferHeight = mRenderBuffer->getContentSize().y;
    // Cameras are refused without a view, so the ratio is a real number.
    float const a = camera->camera.mSize.x / camera->camera.mSize.y;
    // The picture is the largest one of the camera's shape that fits the buffer. In a buffer of
    // 512 by 512, a ratio of 4:3 gives 512 by 384; a ratio of 0.5 would need a height of 1024, so
    // it becomes 256 by 512.
    float pictureWidth = bufferWidth;
    float pictureHeight = bufferWidth / a;
    if (bufferWidth / a > bufferHeight) {
        pictureWidth = a * bufferHeight;
        pictureHeight = bufferHeight;
    }
    // The corners follow quadPoints: two top ones, then two bottom ones. Only the part drawn to is
    // sampled, so the 512 by 384 picture reaches v 0.75.
    quadUVs[0] = Vector2(0.0f, pictureHeight / bufferHeight);
    quadUVs[1] = Vector2(pictureWidth / bufferWidth, pictureHeight / bufferHeight);
    quadUVs[2] = Vector2(0.0f, 0.0f);
    quadUVs[3] = Vector2(pictureWidth / bufferWidth, 0.0f);
    Tavrin::GraphicsGL::setViewport(0, 0, static_cast<int>(pictureWidth), static_cast<int>(pictureHeight));
    _draw(camera, false);
    mRenderBuffer->unbind();
    if (mMainCamera == nullptr)
        return;
    // The nested _draw left the other camera's projection loaded and its batch flushed, so both
    // are set up again for the quad and the elements after it.
    loadCameraProjection(mMainCamera->camera);
    mBatch.start(Tavrin::SpriteBatch::BM_IMMEDIATE_LAYERS);
    mBatch.drawVerts(0, Tavrin::static_pointer_cast<Tavrin::Texture>(mRenderBuffer), 4, false, element->quadPoints,
                     quadUVs, nullptr, Tavrin::VCBM_MODULATE);
}

void ParallaxPuppetShow::recreateGraphicsContext()
{
    if (mRenderBuffer.isNull()) {
        _setupRenderBuffer(RENDER_BUFFER_SIZE, RENDER_BUFFER_SIZE);
        return;
    }
    // The size is read from the old buffer before it is replaced, so the new one keeps it.
    int const width = static_cast<int>(mRenderBuffer->getContentSize().x);
    int const height = static_cast<int>(mRenderBuffer->getContentSize().y);
    mRenderBuffer->invalidate();
    _setupRenderBuffer(width, height);
}

void ParallaxPuppetShow::_setupRenderBuffer(int width, int height)
{
    mRenderBuffer = Tavrin::createRenderTexture2D(static_cast<unsigned int>(width), static_cast<unsigned int>(height),
                                                  Tavrin::RenderTexture2D::BF_RGBA4444);
}

} // namespace Varno
