/*
 * Holds a shader's name, one parameter-definition table per stage and a vertex attribute mask, and
 * writes them to or refreshes them from an attribute set. allocateParameters creates each stage's
 * table, the destructor frees them, and getParameterID searches them by type. Serialization writes
 * a "Stage N" group per stage, holding a count and a Parameters group with one subgroup per
 * parameter name. Deserialization walks the same nesting, so push and pop must stay balanced in
 * both directions.
 */
#include "ostrel/video/IShader.h"
#include "ostrel/io/IAttributes.h"
#include <cstdio>

namespace ostrel
{
namespace video
{
IShader::IShader() : Parameters{nullptr, nullptr}, ParameterCount{0, 0}, VertexAttributeMask(0), Id(0) {}

IShader::IShader(u16 id, const char* name)
    : Name(name), Parameters{nullptr, nullptr}, ParameterCount{0, 0}, VertexAttributeMask(0), Id(id)
{
}

IShader::~IShader()
{
    delete[] Parameters[0];
    delete[] Parameters[1];
}

SShaderParameterDef* IShader::allocateParameters(E_SHADER_STAGE stage, u16 count)
{
    // Any earlier table for the stage is freed, so pointers into it become invalid; a zero count
    // leaves the stage with a null table and a count of 0.
    delete[] Parameters[stage];
    // The trailing () value-initialises every definition.
    Parameters[stage] = count ? new SShaderParameterDef[count]() : nullptr;
    ParameterCount[stage] = Parameters[stage] ? count : 0;
    return Parameters[stage];
}

u16 IShader::getParameterID(E_SHADER_PARAMETER_TYPE type, E_SHADER_STAGE stage, u16 start) const
{
    // Passing the previous hit plus one as start finds the next parameter of the same type; 0xffff
    // means no match from start onward.
    for (u16 i = start; i < ParameterCount[stage]; ++i)
        if (Parameters[stage][i].Type == type) return i;
    return 0xffff;
}

void IShader::serializeAttributes(io::IAttributes* out) const
{
    out->addString("Name", Name.c_str(), true);
    char group[] = "Stage 0";
    for (int stage = 0; stage < ESS_COUNT; ++stage)
    {
        // sizeof(group) - 2 indexes the digit just before the terminator, so stage 1 yields "Stage
        // 1"; this only works for stages 0 to 9.
        group[sizeof(group) - 2] = static_cast<char>('0' + stage);
        out->push(group);
        out->addInt("ParametersNumber", ParameterCount[stage], true);
        out->push("Parameters");
        for (u16 i = 0; i < ParameterCount[stage]; ++i)
        {
            const SShaderParameterDef& p = Parameters[stage][i];
            out->push(p.Name.c_str());
            // The null pointer of the enum type only selects the getStringsInternal overload that
            // gives that enum's names.
            out->addEnum("Type", p.Type, getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr)),
                         false);
            out->addEnum("ValueType", p.ValueType,
                         getStringsInternal(static_cast<E_SHADER_PARAMETER_VALUE_TYPE*>(nullptr)), true);
            out->addInt("ArraySize", static_cast<s32>(p.ArraySize), true);
            // The parameter's Offset is written under the key "Index".
            out->addInt("Index", static_cast<s32>(p.Offset), true);
            out->pop();
        }
        out->pop();
        out->pop();
    }
    out->addInt("VertexAttributeMask", static_cast<s32>(VertexAttributeMask), true);
}

// Refreshes an existing shader: only the name, the parameter types and the vertex mask are
// read; the parameter list itself is what the shader already has.
void IShader::deserializeAttributes(io::IAttributes* in)
{
    Name = in->getString("Name").c_str();
    char group[] = "Stage 0";
    for (int stage = 0; stage < ESS_COUNT; ++stage)
    {
        group[sizeof(group) - 2] = static_cast<char>('0' + stage);
        in->push(group);
        // A stage with no table still pushes and pops its group, which keeps the nesting matched.
        if (Parameters[stage])
        {
            in->push("Parameters");
            for (u16 i = 0; i < ParameterCount[stage]; ++i)
            {
                SShaderParameterDef& p = Parameters[stage][i];
                in->push(p.Name.c_str());
                // A parameter the set does not describe keeps its type rather than taking an
                // invalid one.
                const s32 type =
                    in->getEnum("Type", getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr)));
                if (type >= 0) p.Type = static_cast<u16>(type);
                in->pop();
            }
            in->pop();
        }
        in->pop();
    }
    // The mask is read back as a signed int and reinterpreted as u32, mirroring the cast on write.
    VertexAttributeMask = static_cast<u32>(in->getInt("VertexAttributeMask"));
}
} // namespace video
} // namespace ostrel
