// The effects' WAV reader and PCM / IMA ADPCM decoder on arbitrary bytes.
#include "Sounds/SoundDecoderWAV.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // fmemopen reads straight from the fuzzer's buffer; the cast only satisfies its non-const
    // parameter, since "rb" never writes.
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    {
        CSoundDecoderWAV decoder(file);
        if (decoder.IsValid())
        {
            // Decoded output never exceeds the size the decoder announced.
            static int16_t out[2 * 8192];
            int64_t total = 0;
            // Each pass rewinds with GoTo(0), so the second pass checks that a decoder that has
            // reached the end restarts and still honours the same bound.
            for (int pass = 0; pass < 2; ++pass)
            {
                decoder.GoTo(0);
                total = 0;
                // Request sizes such as 1 and 1017 end mid-way through the stream's data, not on
                // round boundaries.
                for (int request : {1, 1017, 8192, 3000, 8192})
                {
                    int frames = decoder.Decode(out, request, false);
                    if (frames < 0 || frames > request) std::abort();
                    total += frames;
                }
                while (int frames = decoder.Decode(out, 8192, false))
                    total += frames;
                // Two bytes per 16-bit sample: 1000 stereo frames count as 4000 bytes against the
                // announced size.
                if (total * decoder.GetChannels() * 2 > decoder.GetDecodedBytes()) std::abort();
            }
        }
    }
    std::fclose(file);
    return 0;
}
