// Animation files on their own: read for a skeleton of two bones and a sprite
// through the file manager, and for a scene graph from a scratch file, whose
// animation named "fuzz" is then played through its manager.
#include "FuzzFileSource.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationManager.h"
#include "engine/animation/Bone.h"
#include "engine/animation/Skeleton.h"
#include "engine/graphics/SceneGraph.h"
#include "engine/graphics/Sprite.h"

namespace {

// The names the seeds' tracks use.
Tavrin::Skeleton* makeSkeleton()
{
    Tavrin::Skeleton* skeleton = new Tavrin::Skeleton("fuzz", 0);
    Tavrin::Bone* root = new Tavrin::Bone("root");
    Tavrin::Bone* arm = new Tavrin::Bone("arm");
    skeleton->addRootBone(root);
    skeleton->addChildBone(root, arm);
    skeleton->addSpriteAsChildToBone(arm, new Tavrin::Sprite("body", Tavrin::Vector2(0, 0), 0.0f, Tavrin::Vector2(1, 1), 0), 1);
    return skeleton;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz::FuzzFileSource& source = Fuzz::FuzzFileSource::instance();
    source.serve("/Animations/fuzz.xml", data, size);
    Tavrin::Skeleton* skeleton = makeSkeleton();
    skeleton->loadAnimationsFromXml("/Animations/fuzz.xml");
    skeleton->update(0.1f);
    delete skeleton;

    std::string const path = source.writeFile("fuzz-animation.xml", data, size);
    Tavrin::SceneGraph graph("fuzz");
    Tavrin::Node* root = graph.getNodeByName("Root");
    if (root != nullptr)
        root->addChild(new Tavrin::Node("arm", 0));
    Tavrin::Animation* animation = Tavrin::Animation::createAnimationFromXml(path, &graph);
    if (animation == nullptr)
        return 0;
    Tavrin::AnimationManager manager;
    manager.addAnimation(animation);
    manager.playAnimation("fuzz", 0.0f, Tavrin::APM_PINGPONG, 2);
    for (int i = 0; i < 6; ++i)
        manager.update(0.4f);
    return 0;
}
