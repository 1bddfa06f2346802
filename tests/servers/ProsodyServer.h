#pragma once
// A real XMPP server for the chat tests: Debian's prosody on 127.0.0.1 and a free port, with a configuration,
// a certificate authority and a server certificate this object writes into a temporary folder, users
// registered through prosodyctl, and a multi-user chat component. Lives for the object's life.
//
// Host "localhost" (c2s on port()), rooms on "rooms.localhost"; TLS is required and the certificate is issued
// for both names by caFile(), which clients must trust (and nothing else).
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace tessim_test
{
class ProsodyServer
{
public:
    // users: name and password pairs registered on "localhost".
    explicit ProsodyServer(const std::vector<std::pair<std::string, std::string>>& users)
    {
        if (access("/usr/bin/prosody", X_OK) != 0 || access("/usr/bin/openssl", X_OK) != 0)
        {
            Error = "prosody or openssl is not installed";
            return;
        }
        char folder[] = "/tmp/tessim-prosody-XXXXXX";
        if (!mkdtemp(folder)) return;
        Dir = folder;
        Port = freePort();
        if (!run("mkdir -p '" + Dir + "/data' && cd '" + Dir + "' && " + certificateScript()))
        {
            Error = "cannot make the certificates";
            return;
        }
        writeConfig();
        // Run as root, prosody and prosodyctl drop to the "prosody" user, which must read all this and own
        // the data folder. The authority's key is not needed once the server's certificate is signed.
        run("cd '" + Dir +
            "' && rm -f ca.key && chmod 755 . && chmod -R a+rX . && "
            "if [ \"$(id -u)\" = 0 ] && id -u prosody >/dev/null 2>&1; then chown -R prosody data; fi");
        for (const auto& user : users)
            if (!run("prosodyctl --config '" + config() + "' register '" + user.first + "' localhost '" +
                     user.second + "' >>'" + Dir + "/prosodyctl.log' 2>&1"))
            {
                Error = "cannot register " + user.first;
                return;
            }
        const std::string cfg = config();
        std::vector<char*> argv = {const_cast<char*>("prosody"), const_cast<char*>("--config"),
                                   const_cast<char*>(cfg.c_str()), const_cast<char*>("-F"), nullptr};
        if (posix_spawn(&Pid, "/usr/bin/prosody", nullptr, nullptr, argv.data(), environ) != 0)
        {
            Pid = -1;
            Error = "cannot start prosody";
            return;
        }
        for (int i = 0; i < 500 && !listening(); ++i)
            usleep(10000);
        if (!listening()) Error = "prosody does not listen; see " + Dir + "/data/prosody.log";
    }
    ~ProsodyServer()
    {
        if (Pid > 0)
        {
            kill(Pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 300 && waitpid(Pid, &status, WNOHANG) == 0; ++i)
                usleep(10000);
            if (waitpid(Pid, &status, WNOHANG) == 0)
            {
                kill(Pid, SIGKILL);
                waitpid(Pid, &status, 0);
            }
        }
        if (!Dir.empty() && std::getenv("TESSIM_KEEP_PROSODY") == nullptr) run("rm -rf '" + Dir + "'");
    }
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    bool ok() const { return Error.empty(); }
    const std::string& error() const { return Error; }
    int port() const { return Port; }
    std::string caFile() const { return Dir + "/ca.pem"; }
    std::string folder() const { return Dir; }

private:
    static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }
    std::string config() const { return Dir + "/prosody.cfg.lua"; }

    static int freePort()
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int port = 0;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        close(s);
        return port;
    }

    bool listening() const
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(Port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        return up;
    }

    static std::string certificateScript()
    {
        return "printf "
               "'subjectAltName=DNS:localhost,DNS:rooms.localhost,IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n"
               "extendedKeyUsage=serverAuth\\n' > ext.cnf && "
               "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key "
               "-out ca.pem -days 2 -subj '/CN=Tessim Test CA' "
               "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign "
               ">openssl.log 2>&1 && "
               "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key "
               "-out server.csr -subj /CN=localhost >>openssl.log 2>&1 && "
               "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem "
               "-days 2 -extfile ext.cnf >>openssl.log 2>&1 && cat ca.pem >>server.pem";
    }

    void writeConfig() const
    {
        std::ofstream f(config());
        f << "pidfile = \"" << Dir << "/data/prosody.pid\"\n"
          << "data_path = \"" << Dir << "/data\"\n"
          << "certificates = \"" << Dir
          << "\"\n"
          // Only the test's own throw-away server, with nothing outside loopback: running it as the test's
          // user (root in the build containers) is fine.
          << "run_as_root = true\n"
          << "interfaces = { \"127.0.0.1\" }\n"
          << "c2s_ports = { " << Port << " }\n"
          << "modules_enabled = { \"roster\"; \"saslauth\"; \"tls\"; \"disco\"; \"ping\"; }\n"
          << "modules_disabled = { \"s2s\"; \"offline\"; \"c2s_timeout\"; }\n"
          << "authentication = \"internal_plain\"\n"
          << "c2s_require_encryption = true\n"
          << "allow_unencrypted_plain_auth = false\n"
          << "log = { { levels = { min = \"info\" }, to = \"file\", filename = \"" << Dir
          << "/data/prosody.log\" } }\n"
          << "ssl = { key = \"" << Dir << "/server.key\"; certificate = \"" << Dir << "/server.pem\"; }\n"
          << "VirtualHost \"localhost\"\n"
          << "Component \"rooms.localhost\" \"muc\"\n"
          // Rooms are listed by service discovery, as the chat's room search expects.
          << "    muc_room_default_public = true\n"
          << "";
    }

    std::string Dir;
    std::string Error;
    int Port = 0;
    pid_t Pid = -1;
};
} // namespace tessim_test
