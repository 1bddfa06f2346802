/*
 * Shared setup and bulk operations of the shader manager. init takes the working directory from
 * the device's file system and can add it once to the search paths. The other methods remove every
 * registered shader, or ask each shader that is still held to release its driver resources.
 */
#include "ostrel/video/IShaderManager.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IFileSystem.h"

namespace ostrel
{
namespace video
{
IShaderManager::IShaderManager(IVideoDriver* driver) : Driver(driver), WorkingDirectory(".") {}

IShaderManager::~IShaderManager() {}

void IShaderManager::init(IDevice* device, bool addWorkingDirectory)
{
    // Without a device or a file system, WorkingDirectory keeps its initial ".".
    if (!device) return;
    const boost::intrusive_ptr<io::IFileSystem>& fs = device->getFileSystem();
    if (!fs) return;
    const c8* dir = fs->getWorkingDirectory();
    WorkingDirectory = dir ? dir : "";
    if (!addWorkingDirectory) return;
    for (const core::stringc& path : SearchPaths)
        if (path == WorkingDirectory) return;
    SearchPaths.push_back(WorkingDirectory);
}

void IShaderManager::removeAllShaders()
{
    // Collect first: removing erases the name nodes being walked.
    core::vector<u16> ids;
    for (const_iterator it = begin(); it != end(); ++it)
        ids.push_back(it->second.Id);
    for (u16 id : ids)
        remove(id, false);
}

void IShaderManager::clearDriverSpecificResources()
{
    for (const_iterator it = begin(); it != end(); ++it)
        if (const boost::intrusive_ptr<IShader>& shader = get(it->second.Id))
            shader->releaseDriverSpecificResources();
}
} // namespace video
} // namespace ostrel
