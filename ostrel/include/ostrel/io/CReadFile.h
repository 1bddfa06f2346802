#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/IReadFile.h"
#include <cstdio>

namespace ostrel
{
namespace io
{
// A file on the disk read through a buffered C stream. The size is measured once, when it is opened.
class CReadFile : public IReadFile
{
public:
    explicit CReadFile(const c8* fileName);
    ~CReadFile() override;

    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(s32 finalPos, bool relativeMovement = false) override;
    s32 getSize() const override;
    s32 getPos() const override;
    const c8* getFileName() const override;

    virtual bool isOpen() const;

protected:
    std::FILE* File;
    s32 FileSize;
    core::stringc Filename;
};
} // namespace io
} // namespace ostrel
