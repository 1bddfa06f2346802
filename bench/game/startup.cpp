// Start-up of the game headless, with the generated bundle on disk: the whole program from process start
// to its first presented frame and exit, and, in process, the phases up to the first frame (platform and
// GL view, the application's init, the first frame).
#include "TessimApp.h"
#include "iPhone/EAGLView.h"
#include "ostrel/os/OstrelGLView.h"
#include "platform/Platform.h"
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Ms returns the span from a to b in milliseconds as a double; points 2,500 µs apart give 2.5.
double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string ProgramPath()
{
    char self[PATH_MAX] = {};
    // readlink writes no terminating zero, so only the n bytes it reports are used, and one byte
    // of the buffer is kept spare.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    // When readlink fails, dir stays empty, rfind finds nothing, and the path comes out rooted at
    // "/" as "/../source/tessim".
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    // Cutting at the last slash leaves the program's own folder: "/b/bench/bench_startup" becomes
    // "/b/bench", giving "/b/bench/../source/tessim".
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../source/tessim";
}
} // namespace

int main()
{
    const std::string docs = "/tmp/tessim-bench-startup";
    const std::string program = ProgramPath();
    const int runs = 5;
    double best = 1e9, total = 0;
    for (int i = 0; i < runs; ++i)
    {
        // The documents folder is wiped before every run, so each start is a first start with no
        // saved record, as the printed label says.
        std::system(("rm -rf " + docs).c_str());
        // The child's output goes to /dev/null so that printing cannot slow it. The time measured
        // includes the shell that std::system starts.
        const std::string command =
            program + " --headless --frames 1 --documents " + docs + " >/dev/null 2>&1";
        const auto a = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const double ms = Ms(a, std::chrono::steady_clock::now());
        // A single failed run stops the whole bench, so best and mean are only printed when all
        // five runs succeed.
        if (status != 0)
        {
            std::fprintf(stderr, "bench_startup: %s failed\n", program.c_str());
            return 1;
        }
        // best keeps the shortest run. The mean is total / runs; runs of 100, 110 and 120 ms give
        // a mean of 110.
        best = ms < best ? ms : best;
        total += ms;
    }
    std::printf(
        "process start to first frame and exit (first start, no record): best %.1f ms, mean %.1f ms\n", best,
        total / runs);

    // The folder is wiped again so the in-process phases also start with no record.
    std::system(("rm -rf " + docs).c_str());
    const auto t0 = std::chrono::steady_clock::now();
    platform::PlatformOptions options;
    options.documentsDir = docs;
    std::string error;
    // On failure, create returns null and fills error, which is printed.
    auto screen = platform::Platform::create(options, &error);
    if (!screen)
    {
        std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
        return 1;
    }
    double viewMs = 0, initMs = 0, frameMs = 0;
    {
        // The view lives only in this block, so its destruction falls outside all three timed
        // spans. t0 is taken before the platform is created, so viewMs also covers that creation
        // and this construction.
        EAGLView view;
        const auto t1 = std::chrono::steady_clock::now();
        // A failed initWithCoder ends the bench with 1 and prints nothing.
        if (!view.initWithCoder(*screen)) return 1;
        const auto t2 = std::chrono::steady_clock::now();
        // The span from t2 to t3 is this one draw call, reported as the first frame.
        g_pApp->draw();
        const auto t3 = std::chrono::steady_clock::now();
        // viewMs (t0 to t1) is printed as "platform", and initMs (t1 to t2) as the GL view and
        // application init.
        viewMs = Ms(t0, t1);
        initMs = Ms(t1, t2);
        frameMs = Ms(t2, t3);
    }
    std::printf("in process: platform %.1f ms, GL view and application init %.1f ms, first frame %.1f ms\n",
                viewMs, initMs, frameMs);
    return 0;
}
