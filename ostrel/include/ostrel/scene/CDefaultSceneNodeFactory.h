/*
 * Creates scene nodes and animators for a scene manager, either from an enum value or from a type
 * name. The node factory keeps its type list as SSceneNodeTypePair entries, and its count, index
 * lookups and name lookups all read that list. The animator factory reports ESNAT_COUNT types and
 * answers names alongside SceneNodeAnimatorTypeNames. Both factories keep the manager and cursor
 * control they are given.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/IFileSystem.h"
#include <boost/intrusive_ptr.hpp>
#include "ostrel/scene/ISceneNodeAnimatorFactory.h"
#include "ostrel/scene/ISceneNodeFactory.h"

namespace ostrel
{
namespace gui
{
class ICursorControl;
}
namespace scene
{
class CSceneManager;

// The engine's node types by name. Types whose node classes this engine does not have yet are
// listed but create nothing (null), like "shadowVolume".
class CDefaultSceneNodeFactory : public ISceneNodeFactory
{
public:
    // Pairs each enum value with its name, so lookups in both directions search this one list.
    struct SSceneNodeTypePair
    {
        E_SCENE_NODE_TYPE Type;
        core::stringc TypeName;
    };

    CDefaultSceneNodeFactory(CSceneManager* manager, gui::ICursorControl* cursorControl,
                             const boost::intrusive_ptr<io::IFileSystem>& fileSystem);

    ISceneNode* addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent) override;
    ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent) override;
    // Because the count is the list size, it also bounds the index accepted by the index lookups.
    u32 getCreatableSceneNodeTypeCount() const override
    {
        return static_cast<u32>(SupportedSceneNodeTypes.size());
    }
    E_SCENE_NODE_TYPE getCreateableSceneNodeType(u32 index) const override;
    const char* getCreateableSceneNodeTypeName(u32 index) const override;
    const char* getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const override;

private:
    core::vector<SSceneNodeTypePair> SupportedSceneNodeTypes;
    CSceneManager* Manager;
    gui::ICursorControl* CursorControl;
    // Held by intrusive_ptr, so the factory keeps the file system alive for as long as it exists.
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
};

extern const char* const SceneNodeAnimatorTypeNames[];

// The engine's animator types by name, created with the settings a new scene starts from.
class CDefaultSceneNodeAnimatorFactory : public ISceneNodeAnimatorFactory
{
public:
    CDefaultSceneNodeAnimatorFactory(CSceneManager* manager, gui::ICursorControl* cursorControl);
    ~CDefaultSceneNodeAnimatorFactory() override;

    ISceneNodeAnimator* createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type, ISceneNode* target) override;
    ISceneNodeAnimator* createSceneNodeAnimator(const char* typeName, ISceneNode* target) override;
    // The count comes from the enum's ESNAT_COUNT, not from a list, so valid indices run from 0 to
    // ESNAT_COUNT - 1.
    u32 getCreatableSceneNodeAnimatorTypeCount() const override { return ESNAT_COUNT; }
    E_SCENE_NODE_ANIMATOR_TYPE getCreateableSceneNodeAnimatorType(u32 index) const override;
    const char* getCreateableSceneNodeAnimatorTypeName(u32 index) const override;
    const char* getCreateableSceneNodeAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const override;

private:
    CSceneManager* Manager;
    gui::ICursorControl* CursorControl;
};
} // namespace scene
} // namespace ostrel
