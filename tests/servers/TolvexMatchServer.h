#pragma once
// Runs the loopback match server (tests/servers/match_server, the program tessim_match_server) on 127.0.0.1
// with a free UDP port for the life of the object, and asks it about its room through its standard input and
// output (see its main.cpp for the commands).
#include "ScriptedServer.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace tessim_test
{
class TolvexMatchServer : public ScriptedServer
{
public:
    TolvexMatchServer() : ScriptedServer(std::vector<std::string>{TESSIM_MATCH_SERVER}) {}
    // With more of the program's options ("--speed", "4").
    explicit TolvexMatchServer(const std::vector<std::string>& options) : ScriptedServer(withProgram(options))
    {
    }

    // The room's lines: "room ...", a "device ..." per device, a "seat ..." per seated link.
    std::vector<std::string> state() { return command("state"); }
    // The first line that starts with the prefix, empty when none.
    std::string stateLine(const std::string& prefix)
    {
        for (const std::string& l : state())
            if (l.compare(0, prefix.size(), prefix) == 0) return l;
        return std::string();
    }
    // The placements so far in the rules checker's lines.
    std::string moves()
    {
        std::string text;
        for (const std::string& l : command("moves"))
            text += l + "\n";
        return text;
    }
    // The match host's board, a character per cell.
    std::string board()
    {
        const std::vector<std::string> out = command("board");
        return out.empty() ? std::string() : out[0];
    }
    void reset() { command("reset"); }

private:
    static std::vector<std::string> withProgram(const std::vector<std::string>& options)
    {
        std::vector<std::string> all{TESSIM_MATCH_SERVER};
        all.insert(all.end(), options.begin(), options.end());
        return all;
    }
};
} // namespace tessim_test
