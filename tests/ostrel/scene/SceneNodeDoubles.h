/*
 * Keeps a log of what scene nodes draw so tests can check it: each mesh-buffer draw and each
 * vertex/primitive-list draw becomes one record. Each record holds the material most recently
 * passed to setMaterial and the scene manager's current render pass, or -1 while smgr is unset.
 * Driver feature answers come only from the features set that a test fills in. Acceptance of
 * 32-bit indices is switched by indices32.
 */
#pragma once
// A recording driver that keeps what the nodes draw, with a switch for the stencil feature.
#include "SceneTestDoubles.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CLight.h"
#include <set>

namespace tessim_test
{
class DrawListDriver : public RecordingDriver
{
public:
    // One drawMeshBuffer call; world is a copy of the transform held at state index 1 when the
    // draw happened.
    struct SDraw
    {
        int pass;
        const void* buffer;
        ostrel::video::CMaterial* material;
        ostrel::core::matrix4 world;
    };
    struct SList
    {
        const void* vertices;
        const void* indices;
        ostrel::u32 start, end, primitives, vertexType, primitiveType, indexType;
        ostrel::video::CMaterial* material;
        int pass;
    };

    bool queryFeature(ostrel::video::E_VIDEO_DRIVER_FEATURE feature) const override
    {
        // A feature reports as supported only after a test inserts it, so an empty set turns every
        // feature off.
        return features.count(feature) != 0;
    }
    bool queryIndexType(ostrel::video::E_INDEX_TYPE type) const override
    {
        // 16-bit indices are always accepted; 32-bit ones only while indices32 stays true.
        return type == ostrel::video::EIT_16BIT || (type == ostrel::video::EIT_32BIT && indices32);
    }
    // Only the raw pointer is kept and no reference is taken, so records point at whatever
    // material was set last.
    void setMaterial(const boost::intrusive_ptr<ostrel::video::CMaterial>& m) override { material = m.get(); }
    void drawMeshBuffer(const boost::intrusive_ptr<const ostrel::scene::IMeshBuffer>& b) override
    {
        draws.push_back({smgr ? smgr->getCurrentRenderPass() : -1, b.get(), material, transforms[1]});
    }
    void drawVertexPrimitiveList(const void* vertices, const void* indices, ostrel::u32 vertexStart,
                                 ostrel::u32 vertexEnd, ostrel::u32 primitiveCount,
                                 ostrel::video::E_VERTEX_TYPE vertexType,
                                 ostrel::video::E_PRIMITIVE_TYPE primitiveType,
                                 ostrel::video::E_INDEX_TYPE indexType,
                                 ostrel::video::IDriverBinding**) override
    {
        // The enums are stored as u32 so tests can compare records as plain numbers.
        lists.push_back({vertices, indices, vertexStart, vertexEnd, primitiveCount,
                         static_cast<ostrel::u32>(vertexType), static_cast<ostrel::u32>(primitiveType),
                         static_cast<ostrel::u32>(indexType), material,
                         smgr ? static_cast<int>(smgr->getCurrentRenderPass()) : -1});
    }

    ostrel::scene::CSceneManager* smgr = nullptr;
    ostrel::video::CMaterial* material = nullptr;
    std::set<int> features;
    bool indices32 = true;
    std::vector<SDraw> draws;
    std::vector<SList> lists;
};
} // namespace tessim_test
