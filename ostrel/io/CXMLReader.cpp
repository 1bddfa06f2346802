#include "CXMLReaderImpl.h"
#include "ostrel/io/IReadFile.h"

namespace ostrel
{
namespace io
{
namespace
{
// Feeds a reader from an engine file; holds a reference on the file while it lives.
class COstrelXMLFileReadCallBack : public IFileReadCallBack
{
public:
    explicit COstrelXMLFileReadCallBack(IReadFile* file) : ReadFile(file) { ReadFile->grab(); }
    ~COstrelXMLFileReadCallBack() override { ReadFile->drop(); }
    int read(void* buffer, int sizeToRead) override
    {
        return sizeToRead < 0 ? 0 : ReadFile->read(buffer, static_cast<u32>(sizeToRead));
    }
    int getSize() override { return ReadFile->getSize(); }

private:
    IReadFile* ReadFile;
};
} // namespace

IXMLReader* createIXMLReader(IReadFile* file)
{
    if (!file)
        return nullptr;
    COstrelXMLFileReadCallBack cb(file);
    return new CXMLReaderImpl<wchar_t, IReferenceCounted>(&cb);
}

IXMLReaderUTF8* createIXMLReaderUTF8(IReadFile* file)
{
    if (!file)
        return nullptr;
    COstrelXMLFileReadCallBack cb(file);
    return new CXMLReaderImpl<c8, IReferenceCounted>(&cb);
}
} // namespace io
} // namespace ostrel
