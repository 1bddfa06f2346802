// The music queue's WAV reader (platform audio file service) on arbitrary bytes.
#include "platform/Audio.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The in-memory file gives the input a path under /proc/self/fd without writing to disk.
    int fd = memfd_create("audio_file", 0);
    if (fd < 0) return 0;
    if (write(fd, data, size) != static_cast<ssize_t>(size))
    {
        close(fd);
        return 0;
    }
    std::unique_ptr<platform::AudioFile> file;
    if (platform::AudioFile::open("/proc/self/fd/" + std::to_string(fd), file) == platform::kAudioNoErr)
    {
        // An open that reports success must leave a file with a nonzero largest packet, which the
        // division below relies on.
        if (!file || file->maximumPacketSize() == 0) std::abort();
        static uint8_t buffer[65536];
        // This is the number of largest packets that fit the buffer; for example, 4-byte packets
        // give 16384.
        uint32_t perRead = static_cast<uint32_t>(sizeof(buffer) / file->maximumPacketSize());
        int64_t next = 0;
        // At most 64 reads are made. Each read must keep within the count and buffer asked for,
        // and all reads together must not pass packetCount.
        for (int i = 0; i < 64; ++i)
        {
            uint32_t packets = perRead, bytes = 0;
            if (file->readPackets(next, &packets, buffer, &bytes) != platform::kAudioNoErr) break;
            if (packets > perRead || bytes > sizeof(buffer)) std::abort();
            if (packets == 0) break;
            next += packets;
        }
        if (static_cast<uint64_t>(next) > file->packetCount()) std::abort();
    }
    file.reset();
    close(fd);
    return 0;
}
