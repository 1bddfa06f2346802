#pragma once
// Runs one of the Python loopback servers of tests/servers on 127.0.0.1 with a free port for the life of the
// object, and steers it through its standard input and output: the script prints "port N" first, then answers
// each command line with its output lines and a closing "ok", and leaves on "quit".
#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tessim_test
{
class ScriptedServer
{
public:
    explicit ScriptedServer(const char* scriptName)
        : ScriptedServer(std::vector<std::string>{pythonCommand(), "-u",
                                                  std::string(TESSIM_SOURCE_DIR) + "/tests/servers/" + scriptName})
    {
    }
    // Any program that keeps to the same conversation (the first word is the program, found on the PATH).
    explicit ScriptedServer(const std::vector<std::string>& command)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (command.empty() || posix_spawnp(&Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        ToService = in[1];
        FromService = out[0];
        const std::string first = readLine();
        if (first.compare(0, 5, "port ") == 0) Port = std::atoi(first.c_str() + 5);
    }
    ~ScriptedServer()
    {
        if (ToService >= 0)
        {
            write(ToService, "quit\n", 5);
            close(ToService);
        }
        if (Pid > 0)
        {
            int status = 0;
            for (int i = 0; i < 200 && waitpid(Pid, &status, WNOHANG) == 0; ++i)
                usleep(10000);
            if (waitpid(Pid, &status, WNOHANG) == 0)
            {
                kill(Pid, SIGKILL);
                waitpid(Pid, &status, 0);
            }
        }
        if (FromService >= 0) close(FromService);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return Port; }
    pid_t pid() const { return Pid; }
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(Port); }

    // Sends one command and returns its output lines (without the closing "ok").
    std::vector<std::string> command(const std::string& line)
    {
        std::vector<std::string> out;
        const std::string text = line + "\n";
        if (write(ToService, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return out;
        for (;;)
        {
            std::string l = readLine();
            if (l == "ok" || l.empty()) break;
            out.push_back(l);
        }
        return out;
    }

private:
    std::string readLine()
    {
        std::string line;
        for (;;)
        {
            const size_t eol = Buffer.find('\n');
            if (eol != std::string::npos)
            {
                line = Buffer.substr(0, eol);
                Buffer.erase(0, eol + 1);
                return line;
            }
            pollfd p = {FromService, POLLIN, 0};
            if (FromService < 0 || poll(&p, 1, 10000) != 1) return line;
            char chunk[4096];
            const ssize_t n = read(FromService, chunk, sizeof chunk);
            if (n <= 0) return line;
            Buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t Pid = -1;
    int ToService = -1;
    int FromService = -1;
    int Port = 0;
    std::string Buffer;
};
} // namespace tessim_test
