/*
 * Lists the process working directory once, when the object is built: a leading ".." entry, then
 * each directory entry except "." and "..", each marked as directory or file and given a size, all
 * sorted with directories ahead of files. After construction the entries never change. The getters
 * read them by index and return null or false outside 0..count-1. getFullFileName builds each
 * entry's joined path on first use and keeps it.
 */
#include "ostrel/io/CFileList.h"
#include "ostrel/core/heapsort.h"
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel
{
namespace io
{
CFileList::CFileList()
{
    FileEntry up;
    up.Name = "..";
    up.Size = 0;
    up.isDirectory = true;
    Files.push_back(up);

    core::vector<c8> buffer;
    size_t size = 256;
    bool got = false;
    // getcwd fails when the buffer is too small, so the size doubles from 256 up to 32768 over
    // eight tries. If every try fails, Path keeps its default and the list holds only "..".
    for (int tries = 0; tries < 8 && !got; ++tries, size *= 2)
    {
        buffer.assign(size, 0);
        got = getcwd(buffer.data(), size) != nullptr;
    }
    if (got)
    {
        Path = buffer.data();
        if (DIR* dir = opendir(Path.c_str()))
        {
            while (dirent* d = readdir(dir))
            {
                if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
                    continue;
                FileEntry e;
                e.Name = d->d_name;
                e.Size = 0;
                e.isDirectory = false;
                struct stat st;
                // stat gets the bare name, which resolves against the working directory, the same
                // directory that was opened. If stat fails, the size stays 0 and d_type decides
                // whether the entry is a directory.
                if (stat(d->d_name, &st) == 0)
                {
                    e.Size = static_cast<u32>(st.st_size);
                    e.isDirectory = S_ISDIR(st.st_mode);
                }
                else
                    e.isDirectory = d->d_type == DT_DIR;
                Files.push_back(e);
            }
            closedir(dir);
        }
    }

    // Directories sort before files, then names compare ignoring case. So "b.txt" comes before
    // "C.txt", although 'C' is below 'b' in plain byte order.
    core::heapsort(Files.data(), static_cast<s32>(Files.size()),
                   [](const FileEntry& a, const FileEntry& b)
                   {
                       if (a.isDirectory != b.isDirectory)
                           return a.isDirectory;
                       const int c = strcasecmp(a.Name.c_str(), b.Name.c_str());
                       if (c != 0)
                           return c < 0;
                       // Names that differ only in case: a fixed order, so listings do not change between runs.
                       return std::strcmp(a.Name.c_str(), b.Name.c_str()) < 0;
                   });
}

s32 CFileList::getFileCount() const { return static_cast<s32>(Files.size()); }

const c8* CFileList::getFileName(s32 index) const
{
    if (index < 0 || index >= getFileCount())
        return nullptr;
    return Files[static_cast<size_t>(index)].Name.c_str();
}

const c8* CFileList::getFullFileName(s32 index)
{
    if (index < 0 || index >= getFileCount())
        return nullptr;
    FileEntry& e = Files[static_cast<size_t>(index)];
    // The joined path is built once and cached in FullName, which is why this getter is not const.
    // A root Path "/" gets no extra separator and gives "/name"; "/home" gives "/home/name".
    if (e.FullName.empty())
    {
        e.FullName = Path;
        if (Path.size() > 3)
            e.FullName += '/';
        e.FullName += e.Name;
    }
    return e.FullName.c_str();
}

bool CFileList::isDirectory(s32 index) const
{
    if (index < 0 || index >= getFileCount())
        return false;
    return Files[static_cast<size_t>(index)].isDirectory;
}
} // namespace io
} // namespace ostrel
