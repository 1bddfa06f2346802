/*
 * Finds the catalogue's files in two folders held in file-scope strings that IGPSetFolders fills,
 * so it must run before any lookup. Names taken from data must pass IGPIsPlainFileName before they
 * are joined to a folder. Reads look in the bundle first and Documents second, and writes go only
 * to Documents. Digests and demo texts are read whole but never past IGP_SCRATCH_SIZE. Pictures
 * decode through the engine's PNG and JPEG loaders into RGBA bytes. Traces are filtered by
 * IGP_TRACE_MASK, have install ids masked, and go to a test's sink or the console.
 */
#include "IGPUtil.h"

#include "ostrel/io/IReadFile.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IImageLoader.h"
#include "platform/Services.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace
{
std::string g_bundle;
std::string g_documents;
void (*g_traceSink)(const char*, void*) = nullptr;
void* g_traceUser = nullptr;

// Writes dir/name into a 256-byte path and returns false when snprintf fails or the result would
// be cut. For example, a 250-byte folder and a 10-byte name need 261 bytes, so they are refused.
bool joinInto(const std::string& dir, const char* name, char* path)
{
    const int n = std::snprintf(path, 256, "%s/%s", dir.c_str(), name);
    return n > 0 && n < 256;
}

// Only regular files count, so a folder of that name is never opened as data.
bool isRegularFile(const char* path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Reads a Documents file as raw bytes. It returns empty when the name is not plain, the path does
// not fit or the file will not open.
std::string readDocumentsText(const std::string& name)
{
    char path[256];
    if (!IGPIsPlainFileName(name.c_str()) || !joinInto(g_documents, name.c_str(), path)) return {};
    FILE* f = std::fopen(path, "rb");
    if (!f) return {};
    std::string text;
    char buf[4096];
    size_t n;
    // A title or description is a few lines; a file beyond the scratch size is not one of ours.
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0 && text.size() < IGP_SCRATCH_SIZE)
        text.append(buf, n);
    std::fclose(f);
    // The loop checks the size only before each read. A text at 524,287 bytes can still take a
    // full 4096-byte chunk and reach 528,383, and this cuts it back to exactly 524,288.
    if (text.size() > IGP_SCRATCH_SIZE) text.resize(IGP_SCRATCH_SIZE);
    return text;
}
} // namespace

void IGPSetFolders(const std::string& bundle, const std::string& documents)
{
    g_bundle = bundle;
    g_documents = documents;
}

const std::string& IGPBundleDir()
{
    return g_bundle;
}

const std::string& IGPDocumentsDir()
{
    return g_documents;
}

// Rejects null, empty, longer than maxLength, "." and "..", and any byte below 0x20, DEL, '/' or
// '\\'. Bytes 0x80 and above pass, so UTF-8 names are allowed.
bool IGPIsPlainFileName(const char* name, size_t maxLength)
{
    if (!name || !*name) return false;
    const size_t n = std::strlen(name);
    if (n > maxLength || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

// path must hold 256 bytes and always ends as a C string. It is empty for a null name or for a
// Documents path that does not fit.
void GetFileName(const char* name, bool inDocuments, char* path)
{
    path[0] = 0;
    if (!name) return;
    if (inDocuments)
    {
        if (!joinInto(g_documents, name, path)) path[0] = 0;
        return;
    }
    // An absolute name, a bundle path that does not fit, or a bundle resource that is missing
    // falls back to the name itself, cut to 255 bytes.
    if (name[0] == '/' || !joinInto(g_bundle, name, path) || !isRegularFile(path))
    {
        std::snprintf(path, 256, "%s", name);
    }
}

FILE* openFile(const char* name)
{
    // Names come from data files and the configuration: only plain names reach the two folders.
    if (!IGPIsPlainFileName(name)) return nullptr;
    char path[256];
    // When the bundle file exists but fopen fails on it, the Documents file of the same name is
    // still tried.
    if (joinInto(g_bundle, name, path) && isRegularFile(path))
        if (FILE* f = std::fopen(path, "rb")) return f;
    if (joinInto(g_documents, name, path) && isRegularFile(path)) return std::fopen(path, "rb");
    return nullptr;
}

bool fileExists(const char* name)
{
    FILE* f = openFile(name);
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool writeDocumentsFile(const char* name, const void* data, size_t size)
{
    char path[256];
    if (!IGPIsPlainFileName(name) || !joinInto(g_documents, name, path)) return false;
    std::string error;
    return platform::replaceFile(path, data, size, &error);
}

// scratch must hold IGP_SCRATCH_SIZE bytes, because a file up to that size is read into it in one
// piece. A failed seek or tell, or a short read, leaves the result false with no trace.
bool MD5Matches(const char* name, const char* expected, char* scratch)
{
    FILE* f = openFile(name);
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(f);
        // The digest is taken over the whole file or not at all: a larger file never matches.
        if (size >= 0 && size <= IGP_SCRATCH_SIZE && std::fseek(f, 0, SEEK_SET) == 0 &&
            std::fread(scratch, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size))
        {
            char hex[33];
            IGPMD5Hex(scratch, static_cast<size_t>(size), hex);
            // A null expected never matches. The comparison is case-sensitive over 32 characters,
            // so expected must use the letter case of IGPMD5Hex's output.
            ok = expected && std::strncmp(hex, expected, 32) == 0;
        }
        else if (size > IGP_SCRATCH_SIZE)
            trace(16, "File %s is larger than the scratch buffer; its digest is not taken\n", name);
    }
    std::fclose(f);
    return ok;
}

// Wraps the bytes as an in-memory file and offers it to the PNG loader, then to the JPEG loader.
// The first loader that accepts it decodes it, and later loaders are only dropped.
std::unique_ptr<platform::Image> imageFromBuffer(const char* data, int length)
{
    using namespace ostrel;
    if (!data || length <= 0) return nullptr;
    io::IReadFile* file = io::createMemoryReadFile(const_cast<char*>(data), length, "picture", false);
    video::IImage* image = nullptr;
    for (video::IImageLoader* loader : {video::createImageLoaderPNG(), video::createImageLoaderJPG()})
    {
        if (!image)
        {
            file->seek(0);
            if (loader->isALoadableFileFormat(file))
            {
                // The probe may move the read position, so the file is rewound again before
                // loading.
                file->seek(0);
                image = loader->loadImage(file);
            }
        }
        loader->drop();
    }
    file->drop();
    if (!image) return nullptr;
    auto out = std::make_unique<platform::Image>();
    out->width = static_cast<int>(image->getDimension().Width);
    out->height = static_cast<int>(image->getDimension().Height);
    out->rgba.resize(static_cast<size_t>(out->width) * out->height * 4);
    for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x)
        {
            const video::SColor c = image->getPixel(x, y);
            // Rows are tightly packed at 4 bytes a pixel. Pixel (2,1) of a 10-wide image starts at
            // byte (1*10+2)*4 = 48.
            uint8_t* p = &out->rgba[(static_cast<size_t>(y) * out->width + x) * 4];
            p[0] = static_cast<uint8_t>(c.getRed());
            p[1] = static_cast<uint8_t>(c.getGreen());
            p[2] = static_cast<uint8_t>(c.getBlue());
            p[3] = static_cast<uint8_t>(c.getAlpha());
        }
    image->drop();
    return out;
}

// A demo code that is not a plain name gives null. An icon larger than IGP_SCRATCH_SIZE is cut
// before decoding.
std::unique_ptr<platform::Image> loadDemoIcon(const char* demoCode)
{
    const std::string data = readDocumentsText(std::string(demoCode) + "_icon.png");
    return imageFromBuffer(data.data(), static_cast<int>(data.size()));
}

std::string loadDemoTitle(const char* demoCode, const char* language)
{
    return readDocumentsText(std::string(demoCode) + "_gametitle_" + language + ".txt");
}

std::string loadDemoDescription(const char* demoCode, const char* language)
{
    return readDocumentsText(std::string(demoCode) + "_gamedescription_" + language + ".txt");
}

namespace
{
// -1 until the switch is first read.
std::atomic<int> g_tracePrinting{-1};

// The line with the value of every "udid=" parameter replaced by "-".
std::string withoutInstallId(std::string line)
{
    // Each value runs from just after "udid=" up to the next &, #, space, CR or LF, or to the
    // line's end. For example, "a?udid=xyz&b=2" becomes "a?udid=-&b=2". Searching again from at +
    // 1 moves past the key just handled.
    static const char key[] = "udid=";
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1))
    {
        const size_t start = at + sizeof(key) - 1;
        const size_t end = line.find_first_of("&# \r\n", start);
        line.replace(start, (end == std::string::npos ? line.size() : end) - start, "-");
    }
    return line;
}
} // namespace

// The tag number is the 1-based position of the highest set bit. Channel 16 gives "[Debug 5]" and
// channel 1 gives "[Debug 1]", and the message follows with no space.
std::string IGPTraceLine(int channel, const char* message)
{
    if (!(channel & IGP_TRACE_MASK)) return {};
    int bit = 0;
    for (unsigned c = static_cast<unsigned>(channel); c; c >>= 1)
        ++bit;
    return "[Debug " + std::to_string(bit) + "]" + withoutInstallId(message);
}

void IGPSetTraceSink(void (*sink)(const char*, void*), void* user)
{
    g_traceSink = sink;
    g_traceUser = user;
}

void IGPSetTracePrinting(bool on)
{
    g_tracePrinting = on ? 1 : 0;
}

// The variable is read only while no setting exists. After that, the cached value stands until
// IGPSetTracePrinting changes it.
bool IGPTracePrinting()
{
    int on = g_tracePrinting;
    if (on < 0)
    {
        const char* value = std::getenv("TESSIM_IGP_TRACE");
        on = value && *value && std::strcmp(value, "0") != 0 ? 1 : 0;
        g_tracePrinting = on;
    }
    return on == 1;
}

// A line to the test's sink when one is set, else to the console stream.
static void deliver(const std::string& line, std::FILE* console)
{
    if (g_traceSink)
        g_traceSink(line.c_str(), g_traceUser);
    else
        std::fputs(line.c_str(), console);
}

// Returns before formatting when the channel is masked off, or when there is no sink and printing
// is off. Messages are cut at 1023 bytes.
void trace(int channel, const char* format, ...)
{
    if (!(channel & IGP_TRACE_MASK) || (!g_traceSink && !IGPTracePrinting())) return;
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    deliver(IGPTraceLine(channel, message), stdout);
}

// Unlike trace, there is no channel or printing check. Install ids are still masked and the
// message is cut at 1023 bytes.
void IGPWarn(const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    deliver("Catalogue: " + withoutInstallId(message), stderr);
}
