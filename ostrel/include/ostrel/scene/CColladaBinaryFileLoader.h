#pragma once
// The scene manager's loader of binary scene files (".bdae"): builds the file's whole scene with its
// animator under the manager's root instead of reading a mesh.
#include "ostrel/scene/IMeshLoader.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace io
{
class IFileSystem;
}
namespace scene
{
class CSceneManager;

class CColladaBinaryFileLoader : public IMeshLoader
{
public:
    CColladaBinaryFileLoader(CSceneManager* manager, const boost::intrusive_ptr<io::IFileSystem>& fileSystem);

    // True when ".bdae" occurs anywhere in the (lowered) name.
    bool isALoadableFileExtension(const char* fileName) const override;
    // Hangs the file's scene, with its animator, under the manager's root. The answer is an empty mesh
    // standing for the loaded scene (so that the caller sees the load succeed); null when the file gives
    // no scene.
    boost::intrusive_ptr<IAnimatedMesh> createMesh(io::IReadFile* file) override;

private:
    CSceneManager* Manager;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
};
} // namespace scene
} // namespace ostrel
