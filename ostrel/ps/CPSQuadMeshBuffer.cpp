/*
 * Sets up one quad of four vertices drawn as two triangles, (0,1,2) and (0,2,3), inside a box from
 * -1 to 1, with texture corners (0,0), (0,1), (1,1) and (1,0). Position and normal both point at
 * one zero vector; the second texture set and ExtraA have no data.
 */
#include "ostrel/ps/CPSQuadMeshBuffer.h"

namespace ostrel
{
namespace ps
{
CPSQuadMeshBuffer::CPSQuadMeshBuffer() : Indices{0, 1, 2, 0, 2, 3}, Box(-1, -1, -1, 1, 1, 1), Zero(0, 0, 0)
{
    TexCoords[0] = core::vector2d<f32>(0, 0);
    TexCoords[1] = core::vector2d<f32>(0, 1);
    TexCoords[2] = core::vector2d<f32>(1, 1);
    TexCoords[3] = core::vector2d<f32>(1, 0);
    Arrays.Position.set(video::EVAT_FLOAT, &Zero, 12);
    Arrays.Normal.set(video::EVAT_FLOAT, &Zero, 12);
    Arrays.TexCoord[0].set(video::EVAT_FLOAT, TexCoords, 8);
    Arrays.TexCoord[1].set(video::EVAT_FLOAT, nullptr, 8);
    Arrays.Color.set(video::EVAT_UBYTE, &Color, 4);
    Arrays.ExtraA.set(video::EVAT_UBYTE, nullptr, 4);
}

CPSQuadMeshBuffer::~CPSQuadMeshBuffer() {}
} // namespace ps
} // namespace ostrel
