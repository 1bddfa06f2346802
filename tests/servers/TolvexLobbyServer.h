#pragma once
// Runs tests/servers/tolvex_lobby_server.py on 127.0.0.1 with a free port for the life of the object, and
// steers it through its standard input and output (see the script for its commands).
#include "ScriptedServer.h"

#include <utility>

namespace tessim_test
{
class TolvexLobbyServer : public ScriptedServer
{
public:
    TolvexLobbyServer() : ScriptedServer("tolvex_lobby_server.py") {}

    // The requests so far as (type, whole packet in hex).
    std::vector<std::pair<int, std::string>> requests()
    {
        std::vector<std::pair<int, std::string>> out;
        for (const std::string& l : command("requests"))
            if (l.compare(0, 4, "req ") == 0)
            {
                const size_t space = l.find(' ', 4);
                out.emplace_back(std::atoi(l.c_str() + 4), l.substr(space + 1));
            }
        return out;
    }
    // Waits (3 real seconds at most unless told otherwise) until `count` requests have arrived in all; the
    // number there is.
    int await(int count, int milliseconds = 3000)
    {
        const std::vector<std::string> out =
            command("await " + std::to_string(count) + " " + std::to_string(milliseconds));
        return out.empty() ? -1 : std::atoi(out[0].c_str() + 6);
    }
    std::string address() const { return "socket://127.0.0.1:" + std::to_string(port()); }
};
} // namespace tessim_test
