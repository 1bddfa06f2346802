/*
 * Renders a static mesh through an octree so that only triangles in cells inside the camera's view
 * are drawn. createTree copies into chunks those buffers whose vertex type matches buffer 0's, one
 * chunk per buffer, and builds one of three trees for that type. VertexType then selects the tree
 * every later call uses, with -1 meaning none. Materials grows in step with the chunks, so a
 * chunk's index is also its material's index. render moves the view planes into the mesh's space,
 * lets the tree gather visible indices, and draws them per material in the solid or transparent
 * pass.
 */
#include "ostrel/scene/COctTreeSceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/scene/IMeshCache.h"
#include "ostrel/scene/IMeshSceneNode.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstdio>

namespace ostrel
{
namespace scene
{
COctTreeSceneNode::COctTreeSceneNode(s32 id, s32 minimalPolysPerNode)
    : ISceneNode(id), Box(-1, -1, -1, 1, 1, 1), StdOctTree(nullptr), LightMapOctTree(nullptr),
      TangentsOctTree(nullptr), VertexType(-1), MinimalPolysPerNode(minimalPolysPerNode)
{
    setAutomaticCulling(EAC_FRUSTUM_BOX);
}

COctTreeSceneNode::~COctTreeSceneNode()
{
    deleteTree();
}

void COctTreeSceneNode::deleteTree()
{
    // All three trees and chunk lists are cleared whatever VertexType says, so a rebuild under
    // another vertex type leaves nothing behind.
    delete StdOctTree;
    StdOctTree = nullptr;
    StdMeshes.clear();
    delete LightMapOctTree;
    LightMapOctTree = nullptr;
    LightMapMeshes.clear();
    delete TangentsOctTree;
    TangentsOctTree = nullptr;
    TangentsMeshes.clear();
}

template <class T>
void COctTreeSceneNode::build(const boost::intrusive_ptr<IMesh>& mesh,
                              core::vector<typename OctTree<T>::SMeshChunk>& meshes, OctTree<T>*& tree,
                              u32& polys)
{
    u32 indexTotal = 0;
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
    {
        boost::intrusive_ptr<IMeshBuffer> buffer = mesh->getMeshBuffer(i);
        // Buffers with no vertices or no indices contribute nothing and are skipped.
        if (!buffer || !buffer->getVertexCount() || !buffer->getIndexCount()) continue;
        // The tree holds one vertex type and 16-bit indices: a buffer of another vertex type, or one
        // whose indices point past its vertices, would be read out of bounds, so it is left out.
        if (buffer->getVertexType() != static_cast<video::E_VERTEX_TYPE>(VertexType)) continue;
        const u32 vertexCount = buffer->getVertexCount();
        const u32 indexCount = buffer->getIndexCount();
        typename OctTree<T>::SMeshChunk chunk;
        chunk.Indices.resize(indexCount);
        // At most 65536 vertices are allowed, so every valid index, being below the count, fits 16
        // bits: with 65536 vertices the largest is 65535. A buffer without an index pointer fails
        // at once.
        bool valid = vertexCount <= 0x10000 && buffer->getIndices();
        for (u32 k = 0; k < indexCount && valid; ++k)
        {
            // 32-bit indices are read as u32 and all others as u16, and each is checked against
            // the vertex count before being narrowed.
            const u32 index = buffer->getIndexType() == video::EIT_32BIT
                                  ? static_cast<const u32*>(buffer->getIndices())[k]
                                  : static_cast<const u16*>(buffer->getIndices())[k];
            valid = index < vertexCount;
            chunk.Indices[k] = static_cast<u16>(index);
        }
        if (!valid)
        {
            os::Printer::log("Octree left out a mesh buffer whose indices do not fit its vertices",
                             ELL_WARNING);
            continue;
        }
        const T* vertices = static_cast<const T*>(buffer->getVertices());
        // The vertices are copied into the chunk.
        chunk.Vertices.assign(vertices, vertices + vertexCount);
        Materials.push_back(mesh->getMaterial(i));
        // The material id is the index of the material just appended, which equals the chunk's
        // index in meshes because both grow together from empty.
        chunk.MaterialId = static_cast<s32>(Materials.size()) - 1;
        meshes.push_back(std::move(chunk));
        indexTotal += indexCount;
    }
    // The tree is built even when every buffer was skipped, so the tree pointer for this vertex
    // type is set after build.
    tree = new OctTree<T>(meshes, MinimalPolysPerNode);
    // Each triangle takes three indices: 300 indices give 100 polys.
    polys = indexTotal / 3;
}

bool COctTreeSceneNode::createTree(const boost::intrusive_ptr<IMesh>& mesh)
{
    if (!mesh) return false;
    IMeshCache* cache = SceneManager ? SceneManager->getMeshCache() : nullptr;
    // The mesh's name in the cache is kept for serialization; a mesh not in the cache stores an
    // empty name.
    const char* name = cache ? cache->getMeshFilename(mesh) : nullptr;
    MeshName = name ? name : "";
    deleteTree();
    Materials.clear();
    const u32 start = os::Timer::getRealTime();
    Box = mesh->getBoundingBox();
    VertexType = -1;
    u32 nodes = 0;
    u32 polys = 0;
    if (mesh->getMeshBufferCount())
    {
        // Buffer 0's vertex type chooses the tree; a null buffer 0 or an unsupported type leaves
        // VertexType at -1 and builds nothing.
        VertexType = mesh->getMeshBuffer(0) ? mesh->getMeshBuffer(0)->getVertexType() : -1;
        switch (VertexType)
        {
        case video::EVT_STANDARD:
            build<video::S3DVertex>(mesh, StdMeshes, StdOctTree, polys);
            nodes = StdOctTree->getNodeCount();
            break;
        case video::EVT_2TCOORDS:
            build<video::S3DVertex2TCoords>(mesh, LightMapMeshes, LightMapOctTree, polys);
            nodes = LightMapOctTree->getNodeCount();
            break;
        case video::EVT_TANGENTS:
            build<video::S3DVertexTangents>(mesh, TangentsMeshes, TangentsOctTree, polys);
            nodes = TangentsOctTree->getNodeCount();
            break;
        default:
            VertexType = -1;
            break;
        }
    }
    char text[128];
    std::snprintf(text, sizeof(text), "Needed %ums to create OctTree SceneNode.(%u nodes, %u polys)",
                  os::Timer::getRealTime() - start, nodes, polys);
    os::Printer::log(text, ELL_INFORMATION);
    // True is returned for any non-null mesh, even when no tree was built.
    return true;
}

u32 COctTreeSceneNode::getNodeCount() const
{
    switch (VertexType)
    {
    case video::EVT_STANDARD:
        return StdOctTree->getNodeCount();
    case video::EVT_2TCOORDS:
        return LightMapOctTree->getNodeCount();
    case video::EVT_TANGENTS:
        return TangentsOctTree->getNodeCount();
    default:
        return 0;
    }
}

s32 COctTreeSceneNode::getVisibleIndexCount(u32 material) const
{
    if (material >= Materials.size()) return 0;
    switch (VertexType)
    {
    case video::EVT_STANDARD:
        // CurrentSize is the visible index count left by the tree's latest calculatePolys, run in
        // draw.
        return StdOctTree->getIndexData()[material].CurrentSize;
    case video::EVT_2TCOORDS:
        return LightMapOctTree->getIndexData()[material].CurrentSize;
    case video::EVT_TANGENTS:
        return TangentsOctTree->getIndexData()[material].CurrentSize;
    default:
        return 0;
    }
}

boost::intrusive_ptr<video::CMaterial> COctTreeSceneNode::getMaterial(u32 index) const
{
    // Indices beyond the octree's own materials fall back to the base node's answer.
    if (index >= Materials.size()) return ISceneNode::getMaterial(index);
    return Materials[index];
}

bool COctTreeSceneNode::onRegisterSceneNode()
{
    // Without materials nothing was built, so the node registers for no pass.
    if (Materials.empty() || !SceneManager) return true;
    bool solid = false;
    bool transparent = false;
    for (size_t i = 0; i < Materials.size() && !(solid && transparent); ++i)
    {
        if (isTransparentMaterial(Materials[i].get()))
            transparent = true;
        else
            solid = true;
    }
    if (solid)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SOLID, nullptr, 0x7fffffff);
    if (transparent)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_TRANSPARENT, nullptr,
                                               0x7fffffff);
    return true;
}

template <class T>
void COctTreeSceneNode::draw(OctTree<T>* tree, const core::vector<typename OctTree<T>::SMeshChunk>& meshes,
                             const typename OctTree<T>::SFrustum& frustum, bool transparentPass)
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    // The tree's index data is refilled for this frustum before drawing.
    tree->calculatePolys(frustum);
    const typename OctTree<T>::SIndexData* data = tree->getIndexData();
    // Both bounds are checked so neither Materials nor the index data is read past its end.
    for (u32 j = 0; j < Materials.size() && j < tree->getIndexDataCount(); ++j)
    {
        if (data[j].CurrentSize == 0) continue;
        if (isTransparentMaterial(Materials[j].get()) != transparentPass) continue;
        driver->setMaterial(Materials[j]);
        // All of the chunk's vertices are passed, and the triangle count is the visible index
        // count divided by three.
        driver->drawVertexPrimitiveList(meshes[j].Vertices.data(), data[j].Indices, 0,
                                        static_cast<u32>(meshes[j].Vertices.size()), data[j].CurrentSize / 3,
                                        static_cast<video::E_VERTEX_TYPE>(VertexType), video::EPT_TRIANGLES,
                                        video::EIT_16BIT, nullptr);
    }
}

void COctTreeSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (VertexType == -1 || !driver || !camera) return;
    const bool transparentPass = SceneManager->getCurrentRenderPass() == ESNRP_TRANSPARENT;
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);

    // The view's planes taken into the mesh's own space, so the cells' boxes are tested untransformed.
    core::matrix4 toObject;
    // An identity transformation skips the inversion; a matrix that cannot be inverted is used as
    // it is.
    if (!AbsoluteTransformation.isIdentity() && !AbsoluteTransformation.getInverse(toObject))
        toObject = AbsoluteTransformation;
    const SViewFrustum* view = camera->getViewFrustum();
    OctTree<video::S3DVertex>::SFrustum frustum;
    core::vector3df origin(0, 0, 0);
    toObject.transformVect(origin);
    for (u32 p = 0; p < 6; ++p)
    {
        const core::plane3df& plane = view->Planes[p];
        // Normal times -D is a point on the plane under the N·p + D = 0 form, and it is moved into
        // mesh space as a point.
        core::vector3df member = plane.Normal * -plane.D;
        toObject.transformVect(member);
        core::vector3df normal = plane.Normal;
        toObject.transformVect(normal);
        // Transforming the normal as a point adds the translation, so subtracting the origin's
        // image keeps only the rotation and scale part. Example: with a translation of (0,0,2),
        // the inverse moves the point (0,0,5) of the plane with normal (0,0,1) and D -5 to
        // (0,0,3); the normal stays (0,0,1) and D becomes -3.
        normal -= origin;
        frustum.Planes[p].Normal = normal;
        frustum.Planes[p].D = -member.dotProduct(normal);
    }
    switch (VertexType)
    {
    case video::EVT_STANDARD:
        draw<video::S3DVertex>(StdOctTree, StdMeshes, frustum, transparentPass);
        break;
    case video::EVT_2TCOORDS:
        draw<video::S3DVertex2TCoords>(
            LightMapOctTree, LightMapMeshes,
            reinterpret_cast<const OctTree<video::S3DVertex2TCoords>::SFrustum&>(frustum), transparentPass);
        break;
    case video::EVT_TANGENTS:
        draw<video::S3DVertexTangents>(
            TangentsOctTree, TangentsMeshes,
            reinterpret_cast<const OctTree<video::S3DVertexTangents>::SFrustum&>(frustum), transparentPass);
        break;
    default:
        break;
    }
}

void COctTreeSceneNode::serializeAttributes(io::IAttributes* out,
                                            io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out) return;
    out->addInt("MinimalPolysPerNode", MinimalPolysPerNode);
    out->addString("Mesh", MeshName.c_str());
}

void COctTreeSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in) return;
    const s32 oldMinimal = MinimalPolysPerNode;
    MinimalPolysPerNode = in->getInt("MinimalPolysPerNode");
    core::stringc name = in->getString("Mesh");
    // An empty stored name falls back to the current mesh's name.
    if (name.empty()) name = MeshName;
    if (SceneManager && !name.empty())
    {
        boost::intrusive_ptr<IAnimatedMesh> animated = SceneManager->getMesh(name.c_str());
        boost::intrusive_ptr<IMesh> mesh = animated ? animated->getMesh(0, 255, -1, -1) : nullptr;
        // The tree is rebuilt only if the mesh loads and either its name or MinimalPolysPerNode
        // changed; the new MinimalPolysPerNode is kept even when no rebuild happens.
        if (mesh && (name != MeshName || oldMinimal != MinimalPolysPerNode)) createTree(mesh);
    }
    ISceneNode::deserializeAttributes(in, options);
}
} // namespace scene
} // namespace ostrel
