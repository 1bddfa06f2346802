#include "ostrel/io/CUnZipReader.h"
#include "ostrel/os/Printer.h"
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace ostrel
{
namespace io
{
namespace
{
// True when following the components of name from the folder never climbs above it.
bool staysInside(const core::stringc& name)
{
    s32 depth = 0;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == core::stringc::npos)
            end = name.size();
        const size_t len = end - start;
        if (len == 2 && name[start] == '.' && name[start + 1] == '.')
        {
            if (--depth < 0)
                return false;
        }
        else if (len > 0 && !(len == 1 && name[start] == '.'))
            ++depth;
        start = end + 1;
    }
    return true;
}
} // namespace

CUnzipReadFile::CUnzipReadFile(const c8* realName, const c8* hashName)
    : CReadFile(realName), Name(hashName ? hashName : "")
{
}

const c8* CUnzipReadFile::getFileName() const { return Name.c_str(); }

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
    if (last != '/' && last != '\\')
        Base += '/';
}

IReadFile* CUnZipReader::openFile(const c8* filename)
{
    if (!filename)
        return nullptr;
    const core::stringc name(filename);
    if (!staysInside(name))
    {
        os::Printer::log("File name leaves its mounted folder, not opened", filename, ELL_WARNING);
        return nullptr;
    }
    const core::stringc fullPath = Base + name;
    CUnzipReadFile* file = new CUnzipReadFile(fullPath.c_str(), filename);
    if (file->isOpen())
        return file;
    file->drop();
    return nullptr;
}

s32 CUnZipReader::findFile(const c8* filename)
{
    IReadFile* file = openFile(filename);
    if (!file)
        return -1;
    file->drop();
    return 1;
}
} // namespace io
} // namespace ostrel
