// The catalogue's HTTP client against libcurl (used here alone) on the same loopback catalogue server: the
// download rate of a 512 KiB data file, each download a fresh connection as the catalogue makes them.
#include "../../tests/servers/ScriptedServer.h"
#include "IGPHttp.h"

#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <string>

namespace
{
// This is libcurl's write callback. It appends size × count bytes to the std::string given as
// CURLOPT_WRITEDATA and returns that same count. Returning any other count makes libcurl stop the
// transfer.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// rate runs download the given number of times and adds up the bytes returned. MB/s uses decimal
// megabytes: 100 × 524,288 bytes in 0.5 s gives 104.9 MB/s and 5.00 ms per download.
template <class F> void rate(const char* name, int runs, size_t bytes, F&& download)
{
    const auto start = std::chrono::steady_clock::now();
    size_t got = 0;
    for (int i = 0; i < runs; ++i)
        got += download();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // "whole" is printed only when the total equals bytes × runs. Any missing byte prints SHORT.
    std::printf("%-34s %8.1f MB/s  %7.2f ms/download  %s\n", name, got / s / 1e6, s * 1e3 / runs,
                got == bytes * runs ? "whole" : "SHORT");
}
} // namespace

int main()
{
    tessim_test::TempDir root;
    const size_t bytes = 512 * 1024;
    // The payload is 512 KiB of the letter 'd', written as GAMA.dat in the temporary folder. The
    // URL below names that file.
    const std::string data(bytes, 'd');
    if (!tessim_test::writeAll(root.file("GAMA.dat"), data.data(), data.size())) return 1;
    tessim_test::ScriptedServer server("igp_catalogue_server.py");
    if (server.port() <= 0) return 1;
    // The server gets a "root" command with the temporary folder's path before any download
    // starts.
    server.command("root " + root.path());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/files/GAMA.dat";
    const int runs = 100;

    std::printf("512 KiB from the loopback catalogue server, %d downloads each\n", runs);
    IGPHttpOptions options;
    options.timeoutMs = 10000;
    // Only the size of the body is counted, so a failed request shows up in the SHORT mark.
    rate("catalogue client (IGPHttpGet)", runs, bytes, [&] { return IGPHttpGet(url, options).body.size(); });

    // The global init is done once, before any easy handle exists, and the global cleanup only
    // after the last handle is freed.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    rate("libcurl (easy, new handle each)", runs, bytes, [&] {
        std::string body;
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        // A new handle for each download, together with HTTP/1.0, means no connection is reused
        // from one download to the next.
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        // NOPROXY "*" keeps any proxy settings in the environment from routing the loopback
        // requests.
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
        // curl_easy_perform's result is not checked. A failure shows only as a short body.
        curl_easy_perform(c);
        curl_easy_cleanup(c);
        return body.size();
    });
    curl_global_cleanup();
    return 0;
}
