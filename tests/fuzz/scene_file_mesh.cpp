// Scene-file meshes over arbitrary images: the root record is taken as a geometry record and its mesh
// built; every mesh that is accepted is then read the way GL would draw it, so a stream or an index
// that reaches outside the image shows up as a sanitizer finding.
#include "../ostrel/collada/SceneFileImage.h"
#include "ostrel/collada/CMesh.h"
#include "ostrel/res/File.h"
#include <cstdint>
#include <vector>

using namespace ostrel;

namespace
{
u32 sink = 0;

void touch(const video::S3DVertexComponentArrays::SComponent& c, u32 vertex, u32 components)
{
    if (!c.Pointer) return;
    const u32 bytes = c.Type == video::EVAT_FLOAT ? 4 : (c.Type >= video::EVAT_SHORT ? 2 : 1);
    const u8* p = static_cast<const u8*>(c.Pointer) + static_cast<size_t>(vertex) * c.Stride;
    for (u32 i = 0; i < components * bytes; ++i)
        sink += p[i];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    scene_file_test::BytesReader reader(data, size);
    res::File file;
    if (!file.Init(&reader, "fuzz", nullptr)) return 0;
    boost::intrusive_ptr<collada::CMesh> mesh =
        collada::CMesh::create(collada::CColladaDatabase(), file.root());
    if (!mesh) return 0;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        boost::intrusive_ptr<scene::IMeshBuffer> buffer = mesh->getMeshBuffer(b);
        const auto& arrays = *static_cast<const video::S3DVertexComponentArrays*>(buffer->getVertices());
        const u16* indices = static_cast<const u16*>(buffer->getIndices());
        for (u32 i = 0; i < buffer->getIndexCount(); ++i)
        {
            const u32 v = indices[i];
            if (v < buffer->getVertexIndexStart() || v >= buffer->getVertexIndexEnd() ||
                v >= buffer->getVertexCount())
                __builtin_trap();
            touch(arrays.Position, v, 3);
            touch(arrays.Normal, v, 3);
            touch(arrays.Color, v, 4);
            touch(arrays.TexCoord[0], v, 2);
            touch(arrays.TexCoord[1], v, 2);
        }
        (void)buffer->getPosition(buffer->getVertexCount());
        (void)buffer->getTCoords(0, 1);
    }
    return 0;
}
