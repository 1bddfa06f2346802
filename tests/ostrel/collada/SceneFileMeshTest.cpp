// Scene-file meshes read from images written by the project's writer: packed and unpacked streams,
// quantisation, primitive kinds, index ranges, and the refusal of records that would make GL read
// outside the image; then the scene-file mesh node's per-buffer registration and drawing.
#include "../scene/SceneTestDoubles.h"
#include "SceneFileImage.h"
#include "SceneFileWriter.h"
#include "TestSupport.h"
#include "ostrel/collada/CMesh.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// Python: geometry(name, ...) writes a file whose one geometry is "geo_" + name; the arguments shape or
// damage its mesh (claimed: a packed vertex count other than the vertices written).
const char* const GeometryWriter = R"(
def geometry(name, packed=False, buffers=None, vertex_count=4, position_type=6, box=(-1, -2, -3, 1, 2, 3),
             position_count=None, stride=24, quant=(0.5, 0.5, 0.5, 1, 2, 3), tex_type=6, claimed=None):
    records = []
    for b in buffers if buffers is not None else [dict()]:
        r = dict(kind=b.get('kind', 0), position=b.get('position', 0), normal=b.get('normal', -1),
                 tex=b.get('tex', 2 if packed else 1), tex2=b.get('tex2', -1), color=b.get('color', -1),
                 indices=b.get('indices', [0, 1, 2, 0, 2, 3]))
        r.update({k: b[k] for k in ('count', 'lowest', 'highest') if k in b})
        records.append(r)
    if packed:
        # Per vertex: a position at 0, a normal slot at 12, texture coordinates at 16.
        vertices = b''.join(struct.pack('<3f4x2f', v, v + 0.5, -v, v * 0.25, 1 - v * 0.25)
                            for v in range(vertex_count))
        mesh = dict(packed=True, stride=stride, vertex_count=claimed or vertex_count, vertices=vertices,
                    sources=[(0, position_type, quant), (12, 6, quant), (16, tex_type, quant)])
    else:
        n = vertex_count * 3 if position_count is None else position_count
        tex = [x for v in range(vertex_count) for x in (v * 0.25, 0.75)]
        mesh = dict(sources=[(position_type, [float(i) for i in range(n)]), (6, tex)])
    mesh.update(box=box, buffers=records)
    s = SceneFile()
    s.add_geometry('geo_' + name, mesh)
    save(name + '.bres', s.tobytes())
)";

// Writes images with the Python geometry helper and reads them outside the engine's cache, so each
// mesh is built from a bare record.
class SceneFileMeshes : public ::testing::Test
{
protected:
    bool write(const std::string& calls)
    {
        // The helper definitions are sent before the calls so that each call can use geometry().
        return scene_file_test::runWriter(dir, std::string(GeometryWriter) + calls);
    }
    // The geometry record of a written image, kept loaded by the fixture.
    res::Ref load(const std::string& name)
    {
        // Each image sits behind a unique_ptr, so its address stays fixed when the vector grows,
        // and records into it stay valid for the whole test.
        files.emplace_back(new res::File);
        // A missing or refused file gives a null record, which mesh() then passes on to
        // CMesh::create.
        if (!scene_file_test::readImage(*files.back(), dir.file(name + ".bres"), name.c_str()))
            return res::Ref();
        return files.back()->root().arrayAt(76);
    }
    boost::intrusive_ptr<CMesh> mesh(const std::string& name)
    {
        // An empty database handle is given, so the mesh is built from the record alone; create
        // answers null for a refused record.
        return CMesh::create(CColladaDatabase(), load(name));
    }

    tessim_test::TempDir dir;
    std::vector<std::unique_ptr<res::File>> files;
};
} // namespace

TEST_F(SceneFileMeshes, UnpackedStreamsAndRanges)
{
    // 100 vertices give 300 position floats; buffer 0 (kind 1) indexes 3, 4 and 99, and buffer 1
    // (kind 4) has no normals.
    ASSERT_TRUE(write(R"(
geometry('plain', vertex_count=100, buffers=[dict(kind=1, indices=[3, 4, 99]), dict(kind=4, normal=-1)])
)"));
    boost::intrusive_ptr<CMesh> m = mesh("plain");
    ASSERT_TRUE(m);
    EXPECT_STREQ(m->getUID(), "geo_plain");
    EXPECT_EQ(m->getType(), IMesh::ET_STATIC);
    EXPECT_EQ(m->getBoundingBox(), core::aabbox3df(-1, -2, -3, 1, 2, 3));
    ASSERT_EQ(m->getMeshBufferCount(), 2u);
    boost::intrusive_ptr<scene::IMeshBuffer> b = m->getMeshBuffer(0);
    EXPECT_EQ(b->getVertexCount(), 100u); // 300 position values
    // Kind 1 reads as a triangle strip and kind 4 as a line loop.
    EXPECT_EQ(b->getPrimitiveType(), video::EPT_TRIANGLE_STRIP);
    EXPECT_EQ(m->getMeshBuffer(1)->getPrimitiveType(), video::EPT_LINE_LOOP);
    EXPECT_EQ(b->getVertexType(), video::EVT_COMPONENT_ARRAYS);
    EXPECT_EQ(b->getIndexType(), video::EIT_16BIT);
    // The range comes from the indices: the lowest is 3, and the end is the highest plus one, 99 +
    // 1 = 100.
    EXPECT_EQ(b->getVertexIndexStart(), 3u);
    EXPECT_EQ(b->getVertexIndexEnd(), 100u);
    EXPECT_EQ(b->getIndexCount(), 3u);
    EXPECT_EQ(static_cast<const u16*>(b->getIndices())[2], 99);
    // Unpacked positions are the floats 0, 1, 2, … in order, so vertex 2 is values 6, 7 and 8.
    EXPECT_EQ(b->getPosition(2), core::vector3df(6, 7, 8));
    // Vertex v has texture coordinates (v * 0.25, 0.75), so vertex 3 gives (0.75, 0.75).
    EXPECT_EQ(b->getTCoords(3, 1), core::vector2df(0.75f, 0.75f)); // the first set whatever the set
    const video::S3DVertexComponentArrays& arrays =
        *static_cast<const video::S3DVertexComponentArrays*>(b->getVertices());
    // A normal index of -1 leaves no stream; the float strides are 3 × 4 = 12 for positions and 2
    // × 4 = 8 for texture coordinates.
    EXPECT_EQ(arrays.Normal.Pointer, nullptr);
    EXPECT_EQ(arrays.Position.Stride, 12u);
    EXPECT_EQ(arrays.TexCoord[0].Stride, 8u);
    EXPECT_EQ(arrays.Color.Type, static_cast<u32>(video::EVAT_UBYTE));
    EXPECT_EQ(b->getNormal(0), core::vector3df(0, 0, 0)); // no stream: a zero value, not a wild read

    // One setDirty call for both leaves each change ID at 2.
    b->setDirty(scene::EBT_VERTEX_AND_INDEX);
    EXPECT_EQ(b->getChangedID_Vertex(), 2u);
    EXPECT_EQ(b->getChangedID_Index(), 2u);
    // The hint is set only for the index buffer, so the vertex hint stays EHM_NEVER.
    b->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_INDEX);
    EXPECT_EQ(b->getHardwareMappingHint_Vertex(), scene::EHM_NEVER);
    EXPECT_EQ(b->getHardwareMappingHint_Index(), scene::EHM_STATIC);

    // Materials by index; past the end nothing changes. A clone shares buffers and materials.
    boost::intrusive_ptr<video::CMaterial> none;
    // Index 5 is past the two buffers, so nothing is set and nothing is read back.
    m->setMaterial(5, none);
    EXPECT_FALSE(m->getMaterial(5));
    boost::intrusive_ptr<scene::IMesh> copy = m->clone();
    EXPECT_EQ(copy->getMeshBuffer(1), m->getMeshBuffer(1));
}

TEST_F(SceneFileMeshes, UnpackedStreamsOfOtherTypesStepByTheirOwnValues)
{
    // Short positions and float colours, each stream written back to back.
    ASSERT_TRUE(write(R"(
s = SceneFile()
s.add_geometry('geo_shorts', dict(sources=[(2, [-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0]),
                                           (6, [0, 1, 1, 1, 1, 0, 0, 0]),
                                           (6, [v * 0.125 for v in range(16)])],
                                  buffers=[dict(position=0, tex=1, color=2, indices=[0, 1, 2, 0, 2, 3])]))
save('shorts.bres', s.tobytes())
)"));
    boost::intrusive_ptr<CMesh> m = mesh("shorts");
    ASSERT_TRUE(m);
    boost::intrusive_ptr<scene::IMeshBuffer> b = m->getMeshBuffer(0);
    EXPECT_EQ(b->getVertexCount(), 4u);
    const video::S3DVertexComponentArrays& a =
        *static_cast<const video::S3DVertexComponentArrays*>(b->getVertices());
    // Type 2 reads as shorts, so three of them give a stride of 6; four float colour values give a
    // stride of 16.
    EXPECT_EQ(a.Position.Type, static_cast<u32>(video::EVAT_SHORT));
    EXPECT_EQ(a.Position.Stride, 6u);
    EXPECT_EQ(a.Color.Type, static_cast<u32>(video::EVAT_FLOAT));
    EXPECT_EQ(a.Color.Stride, 16u);
    EXPECT_EQ(a.TexCoord[0].Stride, 8u);
    // Vertex 2 is (1, 1, 0), taken as it stands; the colour of vertex 3 starts at its 12th value.
    const u8* positions = static_cast<const u8*>(a.Position.Pointer) + 2 * a.Position.Stride;
    s16 x, y;
    std::memcpy(&x, positions, 2);
    std::memcpy(&y, positions + 2, 2);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    for (int i = 0; i < 3; ++i)
    {
        // Unpacked streams keep the identity quantisation: scale 1, offset 0.
        EXPECT_EQ(a.PositionScale[i], 1.0f);
        EXPECT_EQ(a.PositionOffset[i], 0.0f);
    }
    f32 red;
    // Vertex 3's colour starts at value 3 × 4 = 12, and 12 × 0.125 = 1.5.
    std::memcpy(&red, static_cast<const u8*>(a.Color.Pointer) + 3 * a.Color.Stride, 4);
    EXPECT_EQ(red, 1.5f);
}

TEST_F(SceneFileMeshes, PackedStreamsShareTheStrideAndCopyQuantisation)
{
    ASSERT_TRUE(write(R"(
geometry('packed', packed=True, vertex_count=4, position_type=2, tex_type=0, stride=24)
geometry('floats', packed=True, vertex_count=4)
)"));
    boost::intrusive_ptr<CMesh> m = mesh("packed");
    ASSERT_TRUE(m);
    const video::S3DVertexComponentArrays& a =
        *static_cast<const video::S3DVertexComponentArrays*>(m->getMeshBuffer(0)->getVertices());
    EXPECT_EQ(m->getMeshBuffer(0)->getVertexCount(), 4u);
    EXPECT_EQ(a.Position.Type, static_cast<u32>(video::EVAT_SHORT));
    EXPECT_EQ(a.TexCoord[0].Type, static_cast<u32>(video::EVAT_BYTE));
    // In a packed mesh every stream, even an absent one, steps by the shared stride of 24.
    for (u32 s :
         {a.Position.Stride, a.Normal.Stride, a.Color.Stride, a.TexCoord[0].Stride, a.TexCoord[1].Stride})
        EXPECT_EQ(s, 24u);
    // Texture coordinates sit 16 bytes into each vertex, as the writer packs them.
    EXPECT_EQ(static_cast<const u8*>(a.TexCoord[0].Pointer) - static_cast<const u8*>(a.Position.Pointer), 16);
    const f32 expected[6] = {0.5f, 0.5f, 0.5f, 1, 2, 3};
    // The six quantisation values are copied as three scales followed by three offsets.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(a.PositionScale[i], expected[i]);
        EXPECT_EQ(a.PositionOffset[i], expected[3 + i]);
        EXPECT_EQ(a.TexCoord[0].Scale[i], expected[i]);
        EXPECT_EQ(a.TexCoord[0].Offset[i], expected[3 + i]);
    }
    // A quantised stream has no float view.
    EXPECT_EQ(m->getMeshBuffer(0)->getPosition(1), core::vector3df(0, 0, 0));

    boost::intrusive_ptr<CMesh> f = mesh("floats");
    ASSERT_TRUE(f);
    // Packed float vertex v holds (v, v + 0.5, -v) and texture coordinates (v * 0.25, 1 - v *
    // 0.25): vertex 2 gives (2, 2.5, -2) and vertex 1 gives (0.25, 0.75).
    EXPECT_EQ(f->getMeshBuffer(0)->getPosition(2), core::vector3df(2, 2.5f, -2));
    EXPECT_EQ(f->getMeshBuffer(0)->getTCoords(1, 0), core::vector2df(0.25f, 0.75f));
    const video::S3DVertexComponentArrays& fa =
        *static_cast<const video::S3DVertexComponentArrays*>(f->getMeshBuffer(0)->getVertices());
    EXPECT_EQ(fa.PositionScale[0], 0.0f); // float streams keep zero quantisation
}

TEST_F(SceneFileMeshes, RecordsThatWouldReadOutsideTheImageAreRefused)
{
    // Each of these would make GL read beyond the image; the whole geometry is refused.
    const char* cases[][2] = {
        {"bad_source", "buffers=[dict(normal=7)]"},
        {"negative_source", "buffers=[dict(tex=-5)]"},
        {"no_positions", "buffers=[dict(position=-1)]"},
        {"index_past_vertices", "vertex_count=4, buffers=[dict(indices=[0, 1, 4])]"},
        {"index_outside_range", "buffers=[dict(indices=[0, 1, 3], highest=2)]"},
        {"highest_past_vertices", "buffers=[dict(indices=[0, 1, 2], highest=40)]"},
        {"negative_lowest", "buffers=[dict(indices=[0, 1, 2], lowest=-3)]"},
        {"count_past_image", "buffers=[dict(indices=[0, 1, 2], count=100000)]"},
        {"null_indices", "buffers=[dict(indices=[], count=6, lowest=0, highest=3)]"},
        {"few_tcoords", "position_count=60, vertex_count=4"},
        {"packed_count", "packed=True, vertex_count=4, claimed=5000"},
        {"packed_source", "packed=True, buffers=[dict(normal=3)]"},
        {"bad_type", "position_type=9"},
        {"bad_kind", "buffers=[dict(kind=9)]"},
    };
    // One geometry call per case, each on its own line, all in one writer run.
    std::string calls;
    for (const auto& c : cases)
        calls += std::string("geometry('") + c[0] + "', " + c[1] + ")\n";
    ASSERT_TRUE(write(calls));
    for (const auto& c : cases)
    {
        const std::string name = c[0];
        SCOPED_TRACE(name);
        // The image itself loads, so the refusal that follows comes from CMesh::create and not
        // from reading the file.
        ASSERT_TRUE(load(name));
        EXPECT_FALSE(mesh(name));
    }
}
