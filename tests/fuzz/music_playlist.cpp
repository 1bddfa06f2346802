// Playlists of the device's music library (".m3u" text from any system): any bytes give indexes of the
// library's own songs only, whatever the entries' paths ("..", absolute paths out of the folder, NULs,
// backslashes) say.
#include "platform/MediaLibrary.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    static const std::vector<std::string> songs = {"Loose.wav", "Ada/First/Morning.wav", "Ada/First/Noon.wav",
                                                   "Bo/Live/One.wav"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::vector<size_t>& listed :
         {platform::readPlaylist(text, "/music", songs), platform::readPlaylist(text, "/", songs)})
        for (size_t i : listed)
            if (i >= songs.size()) std::abort();
    return 0;
}
