#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/SIDedCollection.h"
#include "ostrel/video/IShader.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
class IDevice;
namespace video
{
class IVideoDriver;

// Owns and names the shaders of one driver and keeps the search paths for shader files.
class IShaderManager : public core::detail::SIDedCollection<IShader, u16>
{
public:
    explicit IShaderManager(IVideoDriver* driver);
    virtual ~IShaderManager();

    // Takes the file system's working directory; with `addWorkingDirectory` it also becomes a
    // search path unless it is one already.
    virtual void init(IDevice* device, bool addWorkingDirectory);
    // Unregisters every shader that nobody else holds.
    virtual void removeAllShaders();
    virtual void clearDriverSpecificResources();
    virtual boost::intrusive_ptr<IShader> createEmptyShader(const char* name) = 0;

    IVideoDriver* getDriver() const { return Driver; }
    const core::vector<core::stringc>& getSearchPaths() const { return SearchPaths; }
    const core::stringc& getWorkingDirectory() const { return WorkingDirectory; }

protected:
    IVideoDriver* Driver;
    core::vector<core::stringc> SearchPaths;
    core::stringc WorkingDirectory;
};
} // namespace video
} // namespace ostrel
