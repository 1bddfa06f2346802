#pragma once
// A shader for the skinning tests: stage 0 holds one parameter of each type given (bone matrices as an
// array of two 4x4 matrices, the others as one float4, each named "p<type>"), stage 1 none, and the vertex
// attributes are the mask given.
#include "ostrel/video/IShader.h"
#include <initializer_list>
#include <string>

namespace scene_file_test
{
class SkinTestShader : public ostrel::video::IShader
{
public:
    SkinTestShader(ostrel::u32 id, const char* name, std::initializer_list<ostrel::u32> types,
                   ostrel::u32 mask)
        : IShader(id, name)
    {
        using namespace ostrel;
        video::SShaderParameterDef* p =
            allocateParameters(video::ESS_STAGE_0, static_cast<u16>(types.size()));
        u32 i = 0;
        for (u32 type : types)
        {
            const bool matrices = type == video::ESPT_BONE_MATRICES;
            p[i].Name = core::SSharedString(("p" + std::to_string(type)).c_str());
            p[i].Type = static_cast<u16>(type);
            p[i].ValueType = static_cast<u16>(matrices ? video::ESPVT_FLOAT4X4 : video::ESPVT_FLOAT4);
            p[i].ArraySize = matrices ? 2 : 1;
            p[i].Offset = 0;
            ++i;
        }
        allocateParameters(video::ESS_STAGE_1, 0);
        VertexAttributeMask = mask;
    }
    ostrel::u32 getHashValue() const override { return 7; }
    ostrel::u32 getShaderSize() const override { return 0; }
    void releaseDriverSpecificResources() override {}
};
} // namespace scene_file_test
