#pragma once
// A stand-in for the maker's small HTTP services on 127.0.0.1: it accepts connections on a port of its own
// choosing, records each request's first line and whole head, and answers with a canned reply (then closes
// the connection, or keeps it open as a keep-alive server does), or keeps the connection silent (to test
// time-outs), or refuses to exist (a closed port). It stops by itself when destroyed.
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessim_test
{
class LoopbackHttpServer
{
public:
    enum class Mode
    {
        Reply,
        Silent,
        ReplyAndKeepOpen
    };

    explicit LoopbackHttpServer(std::string reply, Mode mode = Mode::Reply)
        : Reply(std::move(reply)), TheMode(mode)
    {
        Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (bind(Listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(Listener, 4) != 0)
            return;
        socklen_t len = sizeof a;
        getsockname(Listener, reinterpret_cast<sockaddr*>(&a), &len);
        Port = ntohs(a.sin_port);
        Worker = std::thread([this]() { serve(); });
    }
    ~LoopbackHttpServer()
    {
        Stop = true;
        if (Worker.joinable()) Worker.join();
        if (Listener >= 0) close(Listener);
    }
    int port() const { return Port; }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(Lock);
        return Requests;
    }
    // Each request up to the blank line that ends its head.
    std::vector<std::string> heads()
    {
        std::lock_guard<std::mutex> lock(Lock);
        return Heads;
    }

private:
    void serve()
    {
        // Bounded: at most 16 connections and until the server is destroyed.
        for (int served = 0; !Stop && served < 16;)
        {
            pollfd p = {Listener, POLLIN, 0};
            if (poll(&p, 1, 50) != 1) continue;
            const int fd = accept(Listener, nullptr, nullptr);
            if (fd < 0) continue;
            ++served;
            std::string got;
            char buf[1024];
            while (got.find("\r\n\r\n") == std::string::npos && got.size() < 16384)
            {
                pollfd q = {fd, POLLIN, 0};
                if (poll(&q, 1, 2000) != 1) break;
                const ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                got.append(buf, static_cast<size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(Lock);
                Requests.push_back(got.substr(0, got.find("\r\n")));
                Heads.push_back(got.substr(0, got.find("\r\n\r\n")));
            }
            if (TheMode != Mode::Silent) send(fd, Reply.data(), Reply.size(), MSG_NOSIGNAL);
            if (TheMode != Mode::Reply)
                while (!Stop)
                    usleep(10000);
            close(fd);
        }
    }

    std::string Reply;
    Mode TheMode;
    int Listener = -1;
    int Port = 0;
    std::atomic<bool> Stop{false};
    std::thread Worker;
    std::mutex Lock;
    std::vector<std::string> Requests;
    std::vector<std::string> Heads;
};
} // namespace tessim_test
