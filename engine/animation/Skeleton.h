// A character's drawable body: a tree of bones with sprites hung on them, built
// from a skeleton file, and the animation manager whose animations move them.
#pragma once

#include "engine/animation/AnimationManager.h"
#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/DrawableNode.h"

#include <map>
#include <string>
#include <vector>

struct _xmlNode;

namespace Tavrin {

class Bone;
class Sprite;
class SpriteBatch;

// Never copied: it owns its bones, sprites and animations.
class Skeleton : public DrawableNode, private Utilities::noncopyable_::noncopyable {
public:
    // The node group id that marks skeletons among scene-graph nodes.
    static constexpr int GROUP_ID = 1;

    struct BoneLocalData {
        Vector2 localPosition;
        Vector2 localScale;
        float localAngle; // radians
    };

    Skeleton();
    Skeleton(std::string const& name, int groupID);
    ~Skeleton() override;

    // Reads and builds the skeleton file, then hands the callback the address
    // of a Skeleton* that the receiver owns. A file that cannot be read never
    // answers.
    static void loadSkeletonWithCallback(std::string const& path, SharedPtr<Callback> callback,
                                         Vector2 const& position, float angle, Vector2 const& scale,
                                         std::string const& name);
    // Null for a null element or one without its "name".
    static Skeleton* createFromXmlNode(_xmlNode* root);
    // Straight from the file system; null unless the root is "Skeleton".
    static Skeleton* createFromXml(std::string const& path);
    static void _skeletonHasLoaded(void* parameters);
    static void _recursiveBuildSkeleton(_xmlNode* element, Skeleton* skeleton, Node* parent);
    static void _setNodeProperties(_xmlNode* element, Node* node);

    // The skeleton owns what it is given, also a bone or sprite whose name is taken.
    void addRootBone(Bone* bone);
    void addChildBone(Bone* parent, Bone* bone);
    // A sprite whose local layer is taken is not drawn.
    void addSpriteAsChildToBone(Bone* bone, Sprite* sprite, int localLayer);

    void loadAnimationsFromXml(std::string const& path);
    void _animationsHaveLoaded(void* parameters);

    Bone* getBone(std::string const& name);
    Sprite* getSprite(std::string const& name);
    // The bone of that name, else the sprite, else null.
    Node* getNode(std::string const& name);

    void update(float dt);
    void draw(SpriteBatch* batch) override;
    void setLayer(int layer) override;
    void setColor(Color const& colour);
    void scaleSpriteScale(Vector2 const& factor);
    // Screen space points y down: the skeleton's y scale is flipped once and
    // its animations mirror their angles.
    void setScreenSpace(bool on);

    void setBindPose();
    void setSkeletonToBindPose();
    // Poses the bone from its bind-pose entry; data is not written.
    bool getBindPoseDataForBone(Bone* bone, BoneLocalData& data);

    std::map<Bone*, BoneLocalData> mBindPose;
    std::map<std::string, Bone*> mBones;
    std::map<std::string, Sprite*> mSprites;
    std::map<int, Sprite*> mSpritesByLayer; // draw order
    AnimationManager mAnimationManager;
    Color mColor;
    std::string mCurveCollectionName;
    bool mScreenSpace;

    // Pending loadSkeletonWithCallback requests by request key.
    static std::multimap<std::string, SharedPtr<Callback>> mCallbackMap;

private:
    void _enterBone(Bone* bone);
    // Every bone below the skeleton node, depth first.
    std::vector<Bone*> _bonesInTree();

    // Bones and sprites that came with a name already taken: in no name map,
    // but still the skeleton's to delete.
    std::vector<Node*> mUnnamedNodes;
};

} // namespace Tavrin
