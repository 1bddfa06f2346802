/*
 * Defines the base node of the scene graph: local scale, rotation and translation, cached relative
 * and absolute matrices with a cached transformed box, a parent pointer, an intrusive child list,
 * and two animator lists. Nodes link into a parent's Children through the list hook they inherit,
 * so a node can sit in at most one child list at a time. The const getters return caches that are
 * mutable, so reading can refresh them while the flag word records what is stale. Copying is
 * deleted; clone and cloneMembers are the way to duplicate a node.
 */
#pragma once
#include "ostrel/IObject.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/aabbox3d.h"
#include "ostrel/core/quaternion.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/io/IAttributeExchangingObject.h"
#include "ostrel/scene/ESceneNodeTypes.h"
#include <boost/intrusive/list.hpp>
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class CMaterial;
}
namespace scene
{
class CSceneManager;
class ISceneNodeAnimator;
class ITriangleSelector;

// With safe_link, a hook knows whether it is linked, and Boost.Intrusive asserts in debug builds
// when a linked node is linked again or destroyed.
typedef boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>>
    SSceneNodeListHook;

// Base of every node of the scene graph. The relative matrix, the absolute matrix and the
// transformed bounding box are caches driven by the flag word, so a node whose parts and parent did
// not change costs no matrix work in a frame. A parent's child list holds one reference per child.
class ISceneNode : public io::IAttributeExchangingObject, public IObject, public SSceneNodeListHook
{
public:
    // The list links the nodes themselves and never allocates. constant_time_size keeps a count,
    // so size() is O(1). The list manages no lifetimes, so the per-child reference is held outside
    // it.
    typedef boost::intrusive::list<ISceneNode, boost::intrusive::base_hook<SSceneNodeListHook>,
                                   boost::intrusive::constant_time_size<true>>
        SSceneNodeList;
    typedef core::list<ISceneNodeAnimator*> SAnimatorList;

    // Bits of Flags. EF_RELATIVE_CHANGED groups the scale, rotation and position bits so that one
    // mask covers any change to a part of the relative matrix.
    enum E_FLAGS : u32
    {
        EF_VISIBLE = 0x001,
        EF_SCALE_CHANGED = 0x002,
        EF_ROTATION_CHANGED = 0x004,
        EF_POSITION_CHANGED = 0x008,
        EF_ABSOLUTE_CHANGED = 0x010,
        EF_PARENT_CHANGED = 0x020,
        EF_DEBUG_OBJECT = 0x040,
        EF_BOX_STALE = 0x080,
        EF_ANIMATED = 0x100,
        EF_RELATIVE_CHANGED = EF_SCALE_CHANGED | EF_ROTATION_CHANGED | EF_POSITION_CHANGED
    };

    // The defaults give a node at the origin with unit scale and id -1.
    ISceneNode(s32 id = -1, const core::vector3df& position = core::vector3df(0, 0, 0),
               const core::quaternion& rotation = core::quaternion(0, 0, 0, 1),
               const core::vector3df& scale = core::vector3df(1, 1, 1));
    ISceneNode(const ISceneNode&) = delete;
    ISceneNode& operator=(const ISceneNode&) = delete;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    ~ISceneNode() override;

    virtual bool onRegisterSceneNode() { return true; }
    virtual void onAnimate(u32 timeMs);
    virtual void onUpdateTime(u32 timeMs);
    virtual void render(void* userData) = 0;
    // -1 is the base answer, for nodes that report no vertex count.
    virtual s32 getRenderVertexCount(void* /*userData*/) const { return -1; }
    virtual const char* getName() const { return Name.c_str(); }
    // A null name is stored as the empty string instead of being passed on to the string
    // assignment.
    virtual void setName(const char* name) { Name = name ? name : ""; }
    virtual void setName(const core::stringc& name) { Name = name; }
    virtual const core::aabbox3df& getBoundingBox() const = 0;
    // Virtual with a base body; TransformedBoundingBox is mutable, so a const getter like this can
    // update it.
    virtual const core::aabbox3df& getTransformedBoundingBox() const;
    // Returns the stored matrix without refreshing it. AbsoluteTransformation is not mutable, so
    // only a non-const call such as updateAbsolutePosition can change it.
    virtual const core::matrix4& getAbsoluteTransformation() const { return AbsoluteTransformation; }
    virtual void setAbsoluteTransformation(const core::matrix4& matrix);
    // Const, yet RelativeTransformation is mutable, so this getter may rebuild it from the parts
    // on demand.
    virtual const core::matrix4& getRelativeTransformation() const;
    virtual void setRelativeTransformation(const core::matrix4& matrix);
    // An override must still reach the EF_VISIBLE bit, because isVisible and isAnimated read only
    // the flag.
    virtual void setVisible(bool visible) { setFlag(EF_VISIBLE, visible); }
    virtual s32 getID() const { return ID; }
    virtual void setID(s32 id) { ID = id; }
    virtual const char* getUID() const { return ""; }
    virtual const char* getScopeID() const { return ""; }
    virtual void addChild(ISceneNode* child);
    virtual bool removeChild(ISceneNode* child);
    virtual void removeAll();
    virtual void remove();
    virtual void addAnimator(ISceneNodeAnimator* animator);
    virtual void removeAnimator(ISceneNodeAnimator* animator);
    virtual void removeAnimators();
    virtual void addBindedAnimator(ISceneNodeAnimator* animator);
    virtual void removeBindedAnimator(ISceneNodeAnimator* animator);
    virtual void removeBindedAnimators();
    virtual boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const;
    virtual u32 getMaterialCount() const { return 0; }
    virtual void notifyMaterialChanged() {}
    virtual const core::vector3df& getScale() const { return RelativeScale; }
    virtual void setScale(const core::vector3df& scale);
    virtual const core::quaternion& getRotation() const { return RelativeRotation; }
    virtual void setRotation(const core::quaternion& rotation);
    virtual const core::vector3df& getPosition() const { return RelativeTranslation; }
    virtual void setPosition(const core::vector3df& position);
    virtual void* getUserProperty() const { return nullptr; }
    virtual const char* getUserPropertyStr() const { return nullptr; }
    virtual ITriangleSelector* getTriangleSelector() const { return TriangleSelector; }
    virtual void setTriangleSelector(ITriangleSelector* selector);
    virtual void updateAbsolutePosition(bool updateChildren);
    virtual E_SCENE_NODE_TYPE getType() const { return ESNT_UNKNOWN; }
    // The base answer is null, so a node type without its own clone cannot be duplicated.
    virtual ISceneNode* clone() { return nullptr; }
    virtual void setGameData(void* data) { GameData = data; }
    virtual void* getGameData() const { return GameData; }
    virtual void setCameraOffset(f32 offset) { CameraOffset = offset; }
    virtual f32 getCameraOffset() const { return CameraOffset; }
    virtual void setRenderingLayer(s32 layer) { RenderingLayer = layer; }
    virtual s32 getRenderingLayer() const { return RenderingLayer; }
    virtual void onMaterialChanged() {}
    virtual void resetTransform(bool /*recursive*/) {}
    void onDelete() override;
    virtual void notifyVisibilityChanged(bool /*visible*/) {}
    virtual void onChangedSceneManager() {}

    // Goes through the virtual setPosition, so a subclass override applies to this form too.
    void setPosition(f32 x, f32 y, f32 z) { setPosition(core::vector3df(x, y, z)); }
    // Read from the stored AbsoluteTransformation, so it is only as current as that matrix.
    core::vector3df getAbsolutePosition() const { return AbsoluteTransformation.getTranslation(); }
    bool isVisible() const { return (Flags & EF_VISIBLE) != 0; }
    void setAutomaticCulling(u32 culling) { AutomaticCullingState = culling; }
    u32 getAutomaticCulling() const { return AutomaticCullingState; }
    void setIsDebugObject(bool debug) { setFlag(EF_DEBUG_OBJECT, debug); }
    bool isDebugObject() const { return (Flags & EF_DEBUG_OBJECT) != 0; }
    u32 getFlags() const { return Flags; }
    // Needs both bits, so a hidden node never counts as animated: Flags 0x100 gives false, 0x101
    // gives true.
    bool isAnimated() const { return (Flags & (EF_VISIBLE | EF_ANIMATED)) == (EF_VISIBLE | EF_ANIMATED); }

    ISceneNode* getParent() const { return Parent; }
    const SSceneNodeList& getChildren() const { return Children; }
    SSceneNodeList& getChildren() { return Children; }
    const SAnimatorList& getAnimators() const { return Animators; }
    const SAnimatorList& getBindedAnimators() const { return BindedAnimators; }
    CSceneManager* getSceneManager() const { return SceneManager; }

    void setParent(ISceneNode* newParent);
    void setSceneManager(CSceneManager* manager);

    ISceneNode* getSceneNodeFromName(const char* name);
    ISceneNode* getSceneNodeFromUID(const char* uid);
    ISceneNode* getSceneNodeFromScopeID(const char* scopeId);

    // Copies the base members of another node, then clones its children and animators into this one.
    void cloneMembers(ISceneNode* source);

    // The quaternion of the upper 3 x 3 part of a matrix whose rows are divided by `rowScale`.
    static core::quaternion rotationOfMatrix(const f32* m, const core::vector3df& rowScale);

protected:
    // Sets or clears every bit in the mask at once; for example, setFlag(EF_RELATIVE_CHANGED,
    // true) raises 0x00E.
    void setFlag(u32 flag, bool on) { Flags = on ? (Flags | flag) : (Flags & ~flag); }

    core::stringc Name;
    core::matrix4 AbsoluteTransformation;
    mutable core::matrix4 RelativeTransformation;
    core::vector3df RelativeTranslation;
    core::quaternion RelativeRotation;
    core::vector3df RelativeScale;
    mutable core::aabbox3df TransformedBoundingBox;
    // A plain pointer back to the parent. References run only from parent to child, so parent
    // links form no reference cycles.
    ISceneNode* Parent;
    SSceneNodeList Children;
    SAnimatorList Animators;
    SAnimatorList BindedAnimators;
    s32 ID;
    CSceneManager* SceneManager;
    ITriangleSelector* TriangleSelector;
    u32 AutomaticCullingState;
    // Mutable so that const getters may update the stale bits as they refresh the caches.
    mutable u32 Flags;
    // Opaque to the node; the accessors shown only store it and hand it back, never dereference
    // it.
    void* GameData;
    f32 CameraOffset;
    s32 RenderingLayer;
};
} // namespace scene
} // namespace ostrel
