#pragma once
#include "ostrel/video/IShaderManager.h"

namespace ostrel
{
namespace video
{
class CNullDriver;

class CNullShaderManager : public IShaderManager
{
public:
    // The driver is attached later, once it exists, with initDriver.
    CNullShaderManager();

    void initDriver(CNullDriver* driver);
    // The registered shader of that name, or a new one registered under it.
    boost::intrusive_ptr<IShader> createShader(const char* name);
    // A new unnamed shader that is not registered.
    boost::intrusive_ptr<IShader> createEmptyShader(const char* name) override;

private:
    CNullDriver* NullDriver;
};
} // namespace video
} // namespace ostrel
