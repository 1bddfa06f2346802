#pragma once
// A camera of a scene file: its projection from the camera record and a target node that the scene
// root binds by UID once the whole scene is built.
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/scene/CCameraSceneNode.h"

namespace ostrel
{
namespace collada
{
class CCameraSceneNode : public scene::CCameraSceneNode, public ITargetedCamera
{
public:
    // Camera record: 0 id, 4 projection kind (0 perspective), 8 horizontal field of view in degrees
    // or horizontal magnification, 12 aspect ratio, 24 target url ("#" and a UID, or empty).
    CCameraSceneNode(const CColladaDatabase& database, const res::Ref& camera);
    ~CCameraSceneNode() override;

    scene::E_SCENE_NODE_TYPE getType() const override { return scene::ESNT_COLLADA_CAMERA; }
    const char* getUID() const override { return UID; }
    bool onRegisterSceneNode() override;
    scene::ISceneNode* getTargetNode() const override { return TargetNode; }
    scene::ISceneNode* getTargetNode() override { return TargetNode; }

    const char* getTargetText() const override;
    void setTargetNode(scene::ISceneNode* node) override;

private:
    const char* UID;
    CColladaDatabase Database;
    scene::ISceneNode* TargetNode;
    res::Ref Record;
};
} // namespace collada
} // namespace ostrel
