/*
 * Builds an octree over a static mesh's triangles and keeps its chunks for drawing. There is one
 * tree and chunk list per vertex layout: standard, two texture coordinates and tangents.
 * VertexType records which layout was built. The templated build and draw serve all three layouts,
 * so the layout only decides which member pair they are given. Materials and Box are what the node
 * reports to the scene.
 */
#pragma once
#include "ostrel/scene/IMesh.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/scene/OctTree.h"
#include "ostrel/video/S3DVertex.h"

namespace ostrel
{
namespace scene
{
// Draws a static mesh through an octree: each frame only the triangles of cells that may lie in
// the camera's view are sent to the driver.
class COctTreeSceneNode : public ISceneNode
{
public:
    COctTreeSceneNode(s32 id, s32 minimalPolysPerNode = 128);
    ~COctTreeSceneNode() override;

    bool createTree(const boost::intrusive_ptr<IMesh>& mesh);
    void deleteTree();

    bool onRegisterSceneNode() override;
    void render(void* userData) override;
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    // Counts the node's own Materials list rather than the mesh's buffers, so the answer does not
    // depend on a mesh still being held.
    u32 getMaterialCount() const override { return static_cast<u32>(Materials.size()); }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_OCT_TREE; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    s32 getVertexType() const { return VertexType; }
    u32 getNodeCount() const;
    // Indices gathered for material i by the last render.
    s32 getVisibleIndexCount(u32 material) const;

private:
    // Fills one layout's chunk list and tree from the mesh and hands back the polygon count
    // through polys. The tree pointer is passed by reference so build can set it.
    template <class T>
    void build(const boost::intrusive_ptr<IMesh>& mesh, core::vector<typename OctTree<T>::SMeshChunk>& meshes,
               OctTree<T>*& tree, u32& polys);
    template <class T>
    void draw(OctTree<T>* tree, const core::vector<typename OctTree<T>::SMeshChunk>& meshes,
              const typename OctTree<T>::SFrustum& frustum, bool transparentPass);

    core::aabbox3df Box;
    OctTree<video::S3DVertex>* StdOctTree;
    core::vector<OctTree<video::S3DVertex>::SMeshChunk> StdMeshes;
    OctTree<video::S3DVertex2TCoords>* LightMapOctTree;
    core::vector<OctTree<video::S3DVertex2TCoords>::SMeshChunk> LightMapMeshes;
    OctTree<video::S3DVertexTangents>* TangentsOctTree;
    core::vector<OctTree<video::S3DVertexTangents>::SMeshChunk> TangentsMeshes;
    s32 VertexType;
    core::vector<boost::intrusive_ptr<video::CMaterial>> Materials;
    core::stringc MeshName;
    s32 MinimalPolysPerNode;
};
} // namespace scene
} // namespace ostrel
