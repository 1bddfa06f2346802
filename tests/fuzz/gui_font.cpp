// The GUI font reader over arbitrary bytes: the first byte chooses an XML font description (the rest as the
// file) or a marker image (two size bytes, a format byte, then the pixels). Whatever loads is measured and
// drawn through the null driver. Each input gets an environment of its own, so the font and sprite-bank
// caches do not grow over a run.
#include "MemoryInput.h"
#include "NullDevice.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/gui/CGUIFont.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/CImage.h"
#include <cstdint>
#include <cstring>

using namespace ostrel;

namespace
{
void exercise(gui::CGUIFont* font)
{
    const wchar_t* texts[] = {L"", L"Hello, GUI", L"\r\n\n\r", L"\u00e9\u20ac\U0001F600", L" !\"#"};
    for (const wchar_t* t : texts)
    {
        (void)font->getDimension(t);
        (void)font->getCharacterFromPos(t, 7);
        (void)font->getKerningWidth(t, t);
        if (*t) (void)font->getSpriteNoFromChar(t);
        font->draw(t, core::rect<s32>(0, 0, 50, 20), video::SColor(255, 255, 255, 255), true, true);
    }
}

const video::ECOLOR_FORMAT Formats[] = {video::ECF_A1R5G5B5, video::ECF_R5G6B5,   video::ECF_R8G8B8,
                                        video::ECF_A8R8G8B8, video::ECF_R8G8B8A8, video::ECF_A8};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536) return 0;
    IDevice* device = fuzz::nullDevice();
    if (!device) return 0;
    gui::CGUIEnvironment* env =
        new gui::CGUIEnvironment(device->getFileSystem(), device->getVideoDriver(), device->getOSOperator());
    gui::CGUIFont* font = new gui::CGUIFont(env, "fuzz");

    if (data[0] & 1)
    {
        fuzz::MemoryInput input(data + 1, size - 1, "fuzz.xml");
        if (io::IXMLReader* xml =
                input.file() ? env->getFileSystem()->createXMLReader(input.file()) : nullptr)
        {
            if (font->load(xml)) exercise(font);
            xml->drop();
        }
    }
    else if (size >= 4)
    {
        const s32 w = data[1] % 64, h = data[2] % 64;
        const video::ECOLOR_FORMAT format = Formats[data[3] % (sizeof(Formats) / sizeof(Formats[0]))];
        video::CImage* image = new video::CImage(format, core::dimension2d<s32>(w, h));
        if (void* pixels = image->lock())
        {
            const size_t bytes = size_t(image->getImageDataSizeInBytes());
            std::memcpy(pixels, data + 4, bytes < size - 4 ? bytes : size - 4);
        }
        image->unlock();
        if (font->loadTexture(image, "fuzz")) exercise(font);
    }
    font->drop();
    env->IGUIEnvironment::drop();
    return 0;
}
