/*
 * Backs the overlay's platform calls on a desktop: folder paths, a random device identifier kept
 * in the save folder, a clock that wraps every 65,536 seconds, the locale's country, the
 * indicator, the status bar, links and the badge. Most calls forward to
 * platform::Platform::current() when one exists and otherwise only update the globals. The photo
 * picker spans two threads: ShowPhotoLibrary starts the chooser on a detached thread that only
 * stores its answer in the shared PhotoPick under its mutex. The host's per-update
 * OVNPollPhotoLibrary then hands that answer to EndPhotoLibrary, which decodes, scales and
 * PNG-encodes the picture on the calling thread.
 */
#include "System/OrvanePlatform.h"

#include "System/OrvaneStream.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IImageLoader.h"
#include "platform/Platform.h"
#include "platform/Services.h"

#include <png.h>

#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

extern char** environ;

namespace orvane
{
std::string g_ovnSavePath;
bool ovn_isLandscapeRight = false;
int ovn_originalOrientation = 1;
int ovn_statusBarOrientation = 1;
char ovn_country[3] = {'U', 'S', 0};
bool ovn_viewInteractive = true;

namespace
{
std::string WithSlash(std::string dir)
{
    // An empty folder becomes "/", which is why InitMacPathForOVN tests the documents folder for
    // emptiness before calling this.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

void CopyOut(char* out, size_t size, const std::string& text)
{
    if (!out || size == 0) return;
    std::snprintf(out, size, "%s", text.c_str());
}
} // namespace

void InitMacPathForOVN()
{
    platform::Platform* p = platform::Platform::current();
    const platform::EnvLookup env = platform::processEnvironment();
    // Without a current platform the folders are resolved from the process environment instead of
    // its services.
    const std::string bundle = p ? p->services().bundleDir() : platform::resolveBundleDir("", env);
    const std::string documents = p ? p->services().documentsDir() : platform::resolveDocumentsDir("", env);
    g_ovnResourcePath = WithSlash(bundle);
    g_ovnSavePath = documents.empty() ? std::string() : WithSlash(documents);
}

std::string OVNGetSaveFilePath(const char* name)
{
    // When the documents folder resolves to empty, the save path stays empty, every call tries
    // again and the result is just the name.
    if (g_ovnSavePath.empty()) InitMacPathForOVN();
    return g_ovnSavePath + (name ? name : "");
}

void OVNGetSaveFilePath(char* out, size_t size, const char* name)
{
    CopyOut(out, size, OVNGetSaveFilePath(name));
}

std::string OVNGetConfigFilePath(const char* name)
{
    // Does not set the folders itself, so the bundle prefix is present only after
    // InitMacPathForOVN has run, directly or through OVNGetSaveFilePath.
    return g_ovnResourcePath + (name ? name : "");
}

void OVNGetConfigFilePath(char* out, size_t size, const char* name)
{
    CopyOut(out, size, OVNGetConfigFilePath(name));
}

void OVNGetUDID(char* out)
{
    // Cached for the process, so the file is read or written at most once per run.
    static std::string id;
    if (id.empty())
    {
        const std::string file = OVNGetSaveFilePath("ovn_udid.sav");
        std::ifstream in(file, std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only exactly 40 lowercase hexadecimal digits are reused; anything else, a missing file
        // included, makes a new identifier.
        const bool valid =
            kept.size() == 40 && kept.find_first_not_of("0123456789abcdef") == std::string::npos;
        if (valid)
            id = kept;
        else
        {
            unsigned char bytes[20] = {};
            std::ifstream random("/dev/urandom", std::ios::binary);
            random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
            static const char* hex = "0123456789abcdef";
            // Each of the 20 random bytes becomes two hex digits, high nibble first, giving the 40
            // characters that the check above accepts on the next run.
            for (unsigned char b : bytes)
            {
                id += hex[b >> 4];
                id += hex[b & 15];
            }
            std::string error;
            // Without a save folder the identifier is not stored and lasts only for this process.
            if (!g_ovnSavePath.empty()) platform::replaceFile(file, id.data(), id.size(), &error);
        }
    }
    CopyOut(out, 41, id);
}

unsigned OVNMSTimeOf(int64_t microseconds)
{
    const int64_t seconds = microseconds / 1000000;
    const int64_t micros = microseconds % 1000000;
    // Only the low 16 bits of the seconds count: 65,537.25 seconds gives 1 × 1000 + 250 = 1250,
    // and values run from 0 to 65,535,999.
    return static_cast<unsigned>((seconds & 0xFFFF) * 1000 + micros / 1000);
}

unsigned OVNGetMSTime()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return OVNMSTimeOf(static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec);
}

unsigned OVNElapsedMS(unsigned since, unsigned now)
{
    const unsigned period = 65536u * 1000u;
    since %= period;
    now %= period;
    // Across the wrap: since 65,535,000 and now 500 give 65,536,000 - 65,535,000 + 500 = 1500 ms;
    // reducing both by the period first keeps any input in range.
    return now >= since ? now - since : period - since + now;
}

std::string CountryFromLocaleName(const std::string& locale)
{
    const size_t underscore = locale.find('_');
    // Needs two characters after the underscore, both upper-case letters: "en_us" and "C" give "",
    // "de_CH.UTF-8" gives "CH".
    if (underscore == std::string::npos || locale.size() < underscore + 3) return "";
    std::string country = locale.substr(underscore + 1, 2);
    for (char c : country)
        if (c < 'A' || c > 'Z') return "";
    return country;
}

void checkLocal()
{
    // Reset first so an unset or unusable locale leaves "US" rather than an earlier result.
    std::strcpy(ovn_country, "US");
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        const std::string country = CountryFromLocaleName(value);
        if (!country.empty()) std::memcpy(ovn_country, country.data(), 2);
        // The first non-empty variable decides even when it names no country; later variables are
        // not consulted.
        break;
    }
}

void DisplayIndicator(void*, bool show)
{
    // Recorded even with no current platform; the frame below is set only when showing, so hiding
    // leaves it as it was.
    ovn_viewInteractive = !show;
    platform::Platform* p = platform::Platform::current();
    if (!p) return;
    platform::ActivityIndicator& indicator = p->shell().indicator();
    if (show) indicator.frame = platform::Rect{140, 220, 40, 40};
    indicator.visible = show;
    indicator.animating = show;
}

namespace
{
// The bar of the platform follows ours: a window back-end turns its view with it.
void SetStatusBar(int orientation)
{
    ovn_statusBarOrientation = orientation;
    if (platform::Platform* p = platform::Platform::current()) p->shell().setStatusBarOrientation(orientation);
}
} // namespace

void setStatusBarOrientation()
{
    // Saves the current orientation for resetStatusBarOrientation; two calls before a reset save 3
    // and lose the first value.
    ovn_originalOrientation = ovn_statusBarOrientation;
    SetStatusBar(3);
}

void resetStatusBarOrientation()
{
    SetStatusBar(ovn_originalOrientation);
}

void ovnSetOrientation(int orientation)
{
    ovn_isLandscapeRight = orientation != 0;
    // Any nonzero orientation selects 4; zero selects 3.
    SetStatusBar(orientation != 0 ? 4 : 3);
}

bool OVNGoToLink(const char* url)
{
    platform::Platform* p = platform::Platform::current();
    // False for a null link or when no platform exists; otherwise the shell's answer is returned.
    if (!url || !p) return false;
    return p->shell().openURL(url);
}

namespace
{
int g_iconBadgeNumber = 0;
}

void changeIconBadgeNumber(int count)
{
    g_iconBadgeNumber = count < 0 ? 0 : count;
}

int OVNIconBadgeNumber()
{
    return g_iconBadgeNumber;
}

// ---- the photo picker ----
namespace
{
struct PhotoPick
{
    std::mutex lock;
    // open runs from ShowPhotoLibrary until EndPhotoLibrary; answered means the chooser has
    // returned and file holds its result.
    bool open = false;
    bool answered = false;
    std::string file;
    unsigned char** picture = nullptr;
    int* length = nullptr;
    void (*done)() = nullptr;
    PhotoChooser chooser;
};

PhotoPick& Pick()
{
    static PhotoPick* pick = new PhotoPick; // lives past exit: a chooser thread may still answer
    return *pick;
}

// The desktop's file dialog, run without a shell; "" for a cancel or when there is none.
std::string RunFileDialog()
{
    int fds[2];
    if (pipe(fds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe, and the child closes its copy of the read
    // end.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const char* argv[] = {"zenity", "--file-selection", "--title=Choose a picture",
                          "--file-filter=Pictures | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG", nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "zenity", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read sees end-of-file once the child exits.
    close(fds[1]);
    std::string out;
    if (spawned == 0)
    {
        char buffer[512];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
        // A non-zero exit drops whatever was read, so it counts as a cancel.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    }
    close(fds[0]);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}
} // namespace

void SetPhotoChooser(PhotoChooser chooser)
{
    std::lock_guard<std::mutex> guard(Pick().lock);
    Pick().chooser = std::move(chooser);
}

bool OVNPhotoLibraryOpen()
{
    std::lock_guard<std::mutex> guard(Pick().lock);
    return Pick().open;
}

bool ShowPhotoLibrary(unsigned char** picture, int* length, void (*done)())
{
    PhotoChooser chooser;
    {
        std::lock_guard<std::mutex> guard(Pick().lock);
        // One pick at a time: an open pick or a null output slot refuses at once, before any
        // thread starts.
        if (Pick().open || !picture || !length) return false;
        Pick().open = true;
        Pick().answered = false;
        Pick().picture = picture;
        Pick().length = length;
        Pick().done = done;
        // Copied under the lock, so a later SetPhotoChooser does not affect the running thread; an
        // empty chooser falls back to RunFileDialog.
        chooser = Pick().chooser ? Pick().chooser : PhotoChooser(RunFileDialog);
    }
    ovn_statusBarOrientation = 1;
    // The detached thread touches only file and answered, under the lock; its answer is acted on
    // by whichever thread calls OVNPollPhotoLibrary.
    std::thread(
        [chooser]
        {
            std::string file = chooser();
            std::lock_guard<std::mutex> guard(Pick().lock);
            Pick().file = std::move(file);
            Pick().answered = true;
        })
        .detach();
    return true;
}

void OVNPollPhotoLibrary()
{
    std::string file;
    {
        std::lock_guard<std::mutex> guard(Pick().lock);
        if (!Pick().open || !Pick().answered) return;
        // Copied out and the lock released first, because EndPhotoLibrary takes the same
        // non-recursive mutex and would otherwise deadlock.
        file = Pick().file;
    }
    EndPhotoLibrary(file);
}

std::vector<unsigned char> OVNPictureFileToPNG(const std::string& file, int w, int h)
{
    using namespace ostrel;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || w <= 0 || h <= 0) return {};
    io::IReadFile* source =
        io::createMemoryReadFile(bytes.data(), static_cast<s32>(bytes.size()), "photo", false);
    video::IImage* image = nullptr;
    // Tries the PNG loader, then the JPG one; each is dropped whether or not it was used, and the
    // first loaded image ends the search.
    for (video::IImageLoader* loader : {video::createImageLoaderPNG(), video::createImageLoaderJPG()})
    {
        if (!image)
        {
            // Rewinds before probing and again before loading, since probing may move the read
            // position.
            source->seek(0);
            if (loader->isALoadableFileFormat(source))
            {
                source->seek(0);
                image = loader->loadImage(source);
            }
        }
        loader->drop();
    }
    source->drop();
    if (!image) return {};
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    image->copyToScaling(argb.data(), w, h, video::ECF_A8R8G8B8, w * 4);
    image->drop();
    std::vector<unsigned char> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i)
    {
        // Reorders each A8R8G8B8 value into the R, G, B, A bytes that PNG_FORMAT_RGBA expects.
        rgba[4 * i + 0] = static_cast<unsigned char>(argb[i] >> 16);
        rgba[4 * i + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgba[4 * i + 2] = static_cast<unsigned char>(argb[i]);
        rgba[4 * i + 3] = static_cast<unsigned char>(argb[i] >> 24);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(w);
    png.height = static_cast<png_uint_32>(h);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only measures the encoded size; the second writes into a
    // buffer of that size, and the resize keeps the length it reports.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr) || size == 0) return {};
    std::vector<unsigned char> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    std::fprintf(stderr, "return copy image size = %d x %d\n", w, h);
    return out;
}

void EndPhotoLibrary(const std::string& file)
{
    unsigned char** picture = nullptr;
    int* length = nullptr;
    void (*done)() = nullptr;
    {
        std::lock_guard<std::mutex> guard(Pick().lock);
        if (!Pick().open) return;
        picture = Pick().picture;
        length = Pick().length;
        done = Pick().done;
        // Cleared under the lock before decoding, so a new pick can start while this one finishes.
        Pick().open = false;
        Pick().answered = false;
        Pick().file.clear();
    }
    ovn_statusBarOrientation = 3;
    if (file.empty()) return;
    const std::vector<unsigned char> png = OVNPictureFileToPNG(file, 64, 64);
    // A file that does not decode counts as a cancel: the caller's picture stays as it was.
    if (png.empty()) return;
    // malloc because the caller releases the buffer with free; done runs only after both outputs
    // are set.
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(png.size()));
    if (!buffer) return;
    std::memcpy(buffer, png.data(), png.size());
    *picture = buffer;
    *length = static_cast<int>(png.size());
    if (done) done();
}

// ---- the touch pad ----
void COrvaneTouchpad::Update(float x, float y, bool down)
{
    ++m_updates;
    m_prevX = m_x;
    m_prevY = m_y;
    m_wasDown = m_down;
    m_down = down;
    m_x = static_cast<int>(x);
    m_y = static_cast<int>(y);
    // On a new press the previous sample is set to the press itself, so the event reports where
    // the touch began at once, not the end of an earlier touch.
    if (m_down && !m_wasDown)
    {
        m_prevX = m_x;
        m_prevY = m_y;
        m_pressUpdate = m_updates;
    }
    else
        m_pressUpdateCopy = m_pressUpdate;
}

void COrvaneTouchpad::SetTouchEvent(_event& event) const
{
    event.newPress = m_down && !m_wasDown;
    if (ovn_isLandscapeRight)
    {
        // Built from the previous sample: a portrait touch at (100, 200) gives (280, 100) here and
        // (200, 220) in the other orientation.
        event.x = 480 - m_prevY;
        event.y = m_prevX;
    }
    else
    {
        event.x = m_prevY;
        event.y = 320 - m_prevX;
    }
    // The kind follows the last two samples: down in both gives 3, only before gives 2, only now
    // gives 1, neither gives 0.
    if (m_wasDown && m_down)
        event.kind = 3;
    else if (m_wasDown)
        event.kind = 2;
    else if (m_down)
        event.kind = 1;
    else
        event.kind = 0;
}
} // namespace orvane
