// Prints what decoding a minute of IMA ADPCM stereo costs, and the per-frame cost of the sound manager's
// update while 30 effects hold sources (openal-soft's null back-end unless ALSOFT_DRIVERS says otherwise).
#include "BenchHarness.h"
#include "Sounds/SoundDecoderWAV.h"
#include "Sounds/SoundEngine.h"
#include "Sounds/SoundTables.h"
#include "Sounds/SourcesPool.h"
#include "Sounds/TessimSoundManager.h"
#include "../../tests/source/Tessim/Sounds/WavFixtures.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace wav_fixtures;

int main()
{
    using Clock = std::chrono::steady_clock;
    // A minute at 44,100 Hz in 2,048-byte stereo blocks (2,041 frames each).
    const int rate = 44100, align = 2048, perBlock = align - 7;
    const int blocks = 60 * rate / perBlock + 1;
    std::vector<uint8_t> file =
        wavBytes(adpcmFormat(2, align, rate), randomAdpcmData(2, align, blocks, 1), true);
    std::vector<int16_t> out(2 * 25600);
    double best = 1e30;
    for (int run = 0; run < 5; ++run)
    {
        FILE* f = fmemopen(file.data(), file.size(), "rb");
        const auto t0 = Clock::now();
        CSoundDecoderWAV d(f);
        int64_t frames = 0;
        while (int n = d.Decode(out.data(), 25600, false))
            frames += n;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::fclose(f);
        if (ms < best) best = ms;
        if (run == 0) std::printf("decoded %.1f s of stereo sound\n", static_cast<double>(frames) / rate);
    }
    std::printf("%-44s %10.2f ms (%.0fx real time)\n", "decode 1 min IMA ADPCM stereo 44.1 kHz", best,
                60000 / best);

    setenv("ALSOFT_DRIVERS", "null", 0);
    char dir[] = "/tmp/tessim_bench_soundXXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string root = dir;
    std::system(("mkdir -p " + root + "/sound/SFX").c_str());
    for (int i = 0; i < SFX_NUM; ++i)
        writeFile(root + "/sound" + SFX_NAMES[i], pcmWav(tone(3.0, 22050, 1, 300 + 40 * i), 22050, 1));
    if (chdir(dir) != 0) return 1;
    {
        CTessimSoundManager manager;
        manager.SoundInit();
        if (!manager.IsSoundInit())
        {
            std::printf("no audio device: update not measured\n");
            return 0;
        }
        // Effects that fit the budget (the table's sizes count, not the files') until 30 sources are out.
        maxSfxSize = 1 << 30;
        for (int i = 0; i < SFX_NUM && g_OpenAlSourcesPool.GetFreeCount() > 0; ++i)
            manager.PlaySoundEffect(i, 1.0f, false);
        std::printf("sources lent out: %d of %d\n",
                    g_OpenAlSourcesPool.GetCount() - g_OpenAlSourcesPool.GetFreeCount(),
                    g_OpenAlSourcesPool.GetCount());
        // The first frames load the effects' second chunks; then each frame walks 30 playing sources.
        const auto t0 = Clock::now();
        for (int i = 0; i < 100; ++i)
            manager.Update(16);
        std::printf("%-44s %10.1f us/frame\n", "first 100 updates (second chunks load)",
                    std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 100);
        bench::measure("sound manager Update, 30 sources playing", 2000, [&](int) { manager.Update(16); });
        maxSfxSize = 2000000;
    }
    std::system(("rm -rf " + root).c_str());
    return 0;
}
