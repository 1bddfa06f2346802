#pragma once
// Runs tests/servers/tolvex_web_service.py on 127.0.0.1 with a free port for the life of the object, and
// talks to it through its standard input and output (see the script for its commands).
#include "ScriptedServer.h"

namespace tessim_test
{
class TolvexWebService : public ScriptedServer
{
public:
    TolvexWebService() : ScriptedServer("tolvex_web_service.py") {}

    // The decoded requests so far, as JSON texts.
    std::vector<std::string> requests()
    {
        std::vector<std::string> out;
        for (const std::string& l : command("requests"))
            if (l.compare(0, 4, "req ") == 0) out.push_back(l.substr(4));
        return out;
    }
};
} // namespace tessim_test
