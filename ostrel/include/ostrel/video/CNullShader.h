#pragma once
#include "ostrel/video/IShader.h"

namespace ostrel
{
namespace video
{
class CNullDriver;

// The shader of the driver that draws nothing: a name, an id and parameter lists, no program.
class CNullShader : public IShader
{
public:
    // An unnamed shader outside any collection.
    explicit CNullShader(CNullDriver* driver);
    CNullShader(u16 id, const char* name, CNullDriver* driver);

    void serializeAttributes(io::IAttributes* out) const override;
    void deserializeAttributes(io::IAttributes* in) override;
    u32 getHashValue() const override;
    u32 getShaderSize() const override;
    void releaseDriverSpecificResources() override {}
    void bindShader() const {}

    CNullDriver* getDriver() const { return Driver; }

private:
    void refreshHash() const;

    mutable u32 HashValue;
    mutable bool HashDirty;
    u32 ShaderSize; // a null shader has no program: always 0
    CNullDriver* Driver;
};
} // namespace video
} // namespace ostrel
