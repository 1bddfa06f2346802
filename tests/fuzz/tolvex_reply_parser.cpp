// Replies of the online service: any bytes are read as a reply header and, for the configuration function,
// its key and value pairs, without reading past the reply; what reaches the observer lies inside the reply,
// and only allowed values enter the configuration.
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
struct CheckingObserver : TolvexObserver
{
    const char* begin = nullptr;
    const char* end = nullptr;
    void OnNetworkError() override {}
    void OnRequestTimeout(int) override {}
    void OnRequestSuccess(int, char* text, int length) override
    {
        if (length < 0) __builtin_trap();
        if (text && (text < begin || text + length > end)) __builtin_trap();
    }
    void OnRequestFailure(int, int) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000) return 0;
    static bool ready = false;
    if (!ready)
    {
        char dir[] = "/tmp/tolvex_reply_fuzz_XXXXXX";
        if (!mkdtemp(dir)) return 0;
        tolvex::settings().documentsDir = dir;
        tolvex::settings().configDir = dir;
        ZP_DEBUG_SET_OUTPUT(nullptr);
        ready = true;
    }
    TolvexSereverConfig::Reset();
    TolvexSereverConfig config("1.0");
    CheckingObserver observer;
    config.RegisterObserver(&observer);
    config.GetHttp()->SetResponseData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    observer.begin = config.GetHttp()->GetResponse();
    observer.end = observer.begin + size;
    config.OnUpdateParse();
    for (const auto& pair : TolvexSereverConfig::GetMap())
        if (!TolvexSereverConfig::IsAllowedValue(pair.first, pair.second) || pair.second.empty())
            __builtin_trap();
    return 0;
}
