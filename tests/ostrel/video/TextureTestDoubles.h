#pragma once
// A device whose null driver makes real GL textures without a GL context (no uploads), and
// counts what the texture manager asks of it.
#include "ostrel/IDevice.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/video/CGLTexture.h"
#include "ostrel/video/CNullDriver.h"
#include <GLES/gl.h>
#include <string>
#include <vector>

namespace tessim_test
{
class SoftwareTextureDriver : public ostrel::video::CNullDriver
{
public:
    explicit SoftwareTextureDriver(ostrel::IDevice* device) : CNullDriver(device) {}

    boost::intrusive_ptr<ostrel::video::ITexture> createTexture(ostrel::video::IImage* image, const char* name) override
    {
        ++texturesMade;
        return boost::intrusive_ptr<ostrel::video::ITexture>(new ostrel::video::CGLTexture(name, image, GL_RGBA, nullptr));
    }
    boost::intrusive_ptr<ostrel::video::ITexture> createDeviceDependentNativeTextureFromFile(ostrel::io::IReadFile* file,
                                                                                          const char* name,
                                                                                          bool) override
    {
        nativeReads.push_back(file->getPos());
        return boost::intrusive_ptr<ostrel::video::ITexture>(new ostrel::video::CGLTexture(name, nullptr, GL_RGBA, nullptr));
    }

    int texturesMade = 0;
    std::vector<ostrel::s32> nativeReads;
};
} // namespace tessim_test
