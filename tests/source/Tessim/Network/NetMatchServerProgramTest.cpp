// The loopback match server as a program started in odd ways: which address its sockets listen on, and
// what it does with its commands when it was started with its standard descriptors closed.
#include "MatchServerSupport.h"
#include "NetTransportTestSupport.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkSettings.h"
#include "Network/wifi/NetReachability.h"
#include "TolvexMatchServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace match_server_test;

namespace
{
// "address:port" of every UDP socket the process holds, as the kernel lists them.
std::vector<std::string> UdpSocketsOf(pid_t pid)
{
    // Gathers the socket inodes from the process's descriptor links. A socket link reads
    // "socket:[N]": n > 9 needs at least one digit after the 8-character prefix, and the length n
    // - 9 drops the closing bracket, so "socket:[12345]" (n = 14) gives "12345".
    std::set<std::string> inodes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* d = opendir(folder.c_str()))
    {
        while (const dirent* e = readdir(d))
        {
            char target[64] = {};
            const std::string link = folder + "/" + e->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n > 9 && std::strncmp(target, "socket:[", 8) == 0)
                inodes.insert(std::string(target + 8, static_cast<size_t>(n) - 9));
        }
        closedir(d);
    }
    std::vector<std::string> out;
    std::ifstream table("/proc/net/udp");
    std::string line;
    // The first line of the table is a header.
    std::getline(table, line);
    while (std::getline(table, line))
    {
        std::istringstream in(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        in >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        // Rows owned by other processes are skipped by inode. An IPv4 local field "AAAAAAAA:PPPP"
        // is 13 characters long; any other length is skipped.
        if (!inodes.count(inode) || local.size() != 13) continue;
        in_addr a;
        a.s_addr = static_cast<in_addr_t>(std::strtoul(local.substr(0, 8).c_str(), nullptr, 16));
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &a, text, sizeof text);
        out.push_back(std::string(text) + ":" + std::to_string(std::strtol(local.c_str() + 9, nullptr, 16)));
    }
    return out;
}

void SendDatagram(int port, const std::string& text)
{
    // Each datagram uses its own socket, closed at once, and no reply is read.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<unsigned short>(port));
    sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    close(fd);
}

class NetMatchServerProgram : public ::testing::Test
{
protected:
    NetMatchServerProgram()
    {
        // The engines here see the network as reachable and use a free discovery port, so runs do
        // not collide; the destructor calls the counterparts of these settings.
        CMyIPhoneSocket::SetTrace(false);
        NetReachability::ForceFlags(kNetReachabilityReachable);
        GetNetworkSettings().discoveryPort = net_test::FreeUdpPort();
    }
    ~NetMatchServerProgram() override
    {
        NetReachability::ForceFlags(-1);
        CMyIPhoneSocket::SetTrace(true);
        ResetNetworkSettings();
    }

    // Whether a room's creator announcing itself to ip:port is greeted within five seconds.
    static bool GreetsACreator(const char* ip, int port)
    {
        CNetworkEngine engine;
        StartOnlineEngine(engine, net_test::FreeUdpPort(), port);
        engine.m_strMatchServerIp = ip;
        bool greeted = false;
        {
            OnlineDevice creator(engine, true, 2, GAMEMODE_TWO_PLAYERS);
            // With holdReady the device stops at the greeting, making no seats and sending no
            // ready record, so being greeted alone answers the question.
            creator.holdReady = true;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!creator.greeted && std::chrono::steady_clock::now() < end)
            {
                engine.Update();
                creator.Frame();
                engine.Flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            greeted = creator.greeted;
        }
        engine.ReleaseNetwork();
        return greeted;
    }
};
} // namespace

TEST_F(NetMatchServerProgram, ListensOnlyOnTheAddressItServes)
{
    const struct
    {
        std::vector<std::string> options;
        const char* address;
    } cases[] = {{{}, "127.0.0.1"},
                 {{"--address", "127.0.0.1"}, "127.0.0.1"},
                 {{"--address", "127.0.0.2"}, "127.0.0.2"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        tessim_test::TolvexMatchServer server(c.options);
        ASSERT_GT(server.port(), 0);
        const std::vector<std::string> sockets = UdpSocketsOf(server.pid());
        const std::string game = std::string(c.address) + ":" + std::to_string(server.port());
        EXPECT_NE(std::find(sockets.begin(), sockets.end(), game), sockets.end());
        // Every UDP socket of the process, not only the game port, must sit on the served address.
        for (const std::string& s : sockets)
            EXPECT_EQ(s.substr(0, s.find(':')), c.address) << s;
        EXPECT_TRUE(GreetsACreator(c.address, server.port()));
    }
}

// A socket that became descriptor 0 would feed the command reader with whatever anybody sends to it.
TEST_F(NetMatchServerProgram, StartedWithClosedStandardDescriptorsItTakesNoDatagramForACommand)
{
    const struct
    {
        const char* name;
        bool allClosed; // else only standard input, and the port is read from standard output
    } cases[] = {{"standard input closed", false}, {"0, 1 and 2 closed", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int port = net_test::FreeUdpPort();
        const std::string portText = std::to_string(port);
        int out[2] = {-1, -1};
        if (!c.allClosed)
        {
            ASSERT_EQ(pipe(out), 0);
        }
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            // These descriptors are closed before exec, so, by the lowest-free-descriptor rule,
            // the program's first sockets can land on 0, 1 or 2.
            if (c.allClosed)
            {
                close(1);
                close(2);
            }
            else
            {
                // Standard output goes to the pipe so that "port N" can be read. Both pipe ends
                // are closed in the child, so the parent sees end-of-file once the child's copy is
                // gone.
                dup2(out[1], 1);
                close(out[0]);
                close(out[1]);
            }
            close(0);
            execl(TESSIM_MATCH_SERVER, TESSIM_MATCH_SERVER, "--port", portText.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string said;
        if (!c.allClosed)
        {
            close(out[1]);
            pollfd p = {out[0], POLLIN, 0};
            char chunk[256];
            // Reads until a newline arrives, waiting up to 10 s for each chunk, and stops on
            // end-of-file or an error.
            while (said.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1)
            {
                const ssize_t n = read(out[0], chunk, sizeof chunk);
                if (n <= 0) break;
                said.append(chunk, static_cast<size_t>(n));
            }
            EXPECT_EQ(said, "port " + portText + "\n");
        }
        else
            for (int i = 0; i < 500 && UdpSocketsOf(pid).empty(); ++i)
                usleep(10000);

        // A command reader listening on a socket would answer "state" and stop at "quit". Sending
        // each command three times, then waiting 300 ms, gives that reader time to act before the
        // process is checked.
        for (int i = 0; i < 3; ++i)
            for (const char* command : {"state\n", "quit\n"})
                SendDatagram(port, command);
        usleep(300000);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "a datagram stopped the program";
        // The same port must still carry device traffic to the server.
        EXPECT_TRUE(GreetsACreator("127.0.0.1", port)) << "the datagrams of devices reach the server";
        if (!c.allClosed)
        {
            // Nothing was answered: no command was read.
            pollfd p = {out[0], POLLIN, 0};
            char chunk[256];
            // A zero timeout reads only what is already waiting in the pipe; when nothing is
            // waiting, n stays 0.
            const ssize_t n = poll(&p, 1, 0) == 1 ? read(out[0], chunk, sizeof chunk) : 0;
            EXPECT_EQ(n, 0) << std::string(chunk, n > 0 ? static_cast<size_t>(n) : 0);
            close(out[0]);
        }
        // SIGTERM is expected to end the program with exit status 0.
        kill(pid, SIGTERM);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}
