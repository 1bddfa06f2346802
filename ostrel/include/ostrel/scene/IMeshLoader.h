#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/scene/IMesh.h"

namespace ostrel
{
namespace io
{
class IReadFile;
}
namespace scene
{
class ISceneNode;

// Reads meshes of the file kinds it knows by extension.
class IMeshLoader : public IReferenceCounted
{
public:
    // fileName is lower-cased by the scene manager before it asks.
    virtual bool isALoadableFileExtension(const char* fileName) const = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> createMesh(io::IReadFile* file) = 0;
    virtual ISceneNode* createScene(io::IReadFile* /*file*/) { return nullptr; }
};
} // namespace scene
} // namespace ostrel
