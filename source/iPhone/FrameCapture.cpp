/*
 * Writes a captured RGBA frame in the format named by the file's extension: PNG through the
 * platform writer, and JPEG or TGA by copying the pixels into an engine image and handing that
 * image to an engine writer. Each failure sets the optional message and returns false, and every
 * engine object made along the way is dropped.
 */
#include "iPhone/FrameCapture.h"
#include "iPhone/CommandLine.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IImageWriter.h"
#include <cstring>

using namespace ostrel;

bool writeCapture(const std::string& path, const platform::Image& frame, std::string* error)
{
    auto fail = [&](const std::string& text)
    {
        if (error) *error = text;
        return false;
    };
    const CaptureFormat format = captureFormatOf(path);
    if (format == CaptureFormat::None) return fail("no picture format for \"" + path + "\"");
    // The buffer must hold exactly width × height × 4 bytes; for example, 320 × 480 needs 614400.
    if (frame.empty() || frame.rgba.size() != static_cast<size_t>(frame.width) * frame.height * 4)
        return fail("no frame has been presented");
    if (format == CaptureFormat::Png) return platform::writePng(path, frame, error);

    video::CImage* image =
        new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(frame.width, frame.height));
    u8* pixels = static_cast<u8*>(image->lock());
    // A pitch equal to width × 4 lets one memcpy fill every row; an image with padded rows is
    // refused.
    if (!pixels || image->getPitch() != frame.width * 4)
    {
        image->drop();
        return fail("out of memory for the frame");
    }
    std::memcpy(pixels, frame.rgba.data(), frame.rgba.size());
    image->unlock();
    video::IImageWriter* writer =
        format == CaptureFormat::Jpeg ? video::createImageWriterJPG() : video::createImageWriterTGA();
    io::IWriteFile* file = io::createWriteFile(path.c_str(), false);
    bool ok = false;
    if (file)
    {
        // Highest quality: a capture is looked at, not shipped.
        ok = writer->writeImage(file, image, 100);
        file->drop();
    }
    writer->drop();
    image->drop();
    // Success returns true; otherwise fail stores the message and returns false.
    return ok || fail("cannot write \"" + path + "\"");
}
