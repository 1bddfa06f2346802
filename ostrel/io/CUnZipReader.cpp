#include "ostrel/io/CUnZipReader.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/os/Printer.h"
#include <climits>
#include <cstring>
#include <cstdlib>
#include <unistd.h>

namespace ostrel
{
namespace io
{

CUnzipReadFile::CUnzipReadFile(const c8* realName, const c8* hashName)
    : CReadFile(realName), Name(hashName ? hashName : "")
{
}

const c8* CUnzipReadFile::getFileName() const
{
    return Name.c_str();
}

CUnZipReader::CUnZipReader(IFileSystem* parent, const c8* basename, bool ignoreCase, bool ignorePaths)
    : CZipReader(nullptr, ignoreCase, ignorePaths), Parent(parent), Base(basename ? basename : "")
{
    // The empty path stands for the folder the program runs in. Taken literally it would make every lookup
    // try the name at the root of the host's file system first, so it mounts the real working folder.
    if (Base.empty())
    {
        c8 cwd[4096];
        if (getcwd(cwd, sizeof(cwd)))
            Base = cwd;
        else
            Base = ".";
    }
    const c8 last = Base[Base.size() - 1];
    if (last != '/' && last != '\\') Base += '/';
}

IReadFile* CUnZipReader::openFile(const c8* filename)
{
    if (!filename) return nullptr;
    const core::stringc name(filename);
    // A name that climbs above the folder is no member of it: the file system goes on to its
    // next archive and the disk, where names from data files are held to the same rule
    // (CFileSystem::createAndOpenDataFile).
    // (A leading slash names the folder's own root, as it always has.)
    if (!isContainedDataPath(filename + std::strspn(filename, "/"))) return nullptr;
    const core::stringc fullPath = Base + name;
    CUnzipReadFile* file = new CUnzipReadFile(fullPath.c_str(), filename);
    if (file->isOpen()) return file;
    file->drop();
    return nullptr;
}

s32 CUnZipReader::findFile(const c8* filename)
{
    IReadFile* file = openFile(filename);
    if (!file) return -1;
    file->drop();
    return 1;
}
} // namespace io
} // namespace ostrel
