#pragma once
// A real XMPP server for the chat tests: Debian's prosody on 127.0.0.1 and a free port, with a configuration,
// a certificate authority and a server certificate this object writes into a temporary folder, users
// registered through prosodyctl, and a multi-user chat component. Lives for the object's life.
//
// Host "localhost" (c2s on port()), rooms on "rooms.localhost"; TLS is required and the certificate is issued
// for both names by caFile(), which clients must trust (and nothing else).
//
// prosody and prosodyctl run as the test's user (run_as_root keeps them so when that is root), alone able to
// read the folder: the server's key, the accounts (kept hashed, as SCRAM-SHA-1 keys) and the logs. No
// password is on a command line: prosodyctl reads it on its standard input.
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
        // The authority's key is not needed once the server's certificate is signed.
        if (!run("umask 077 && mkdir -p '" + Dir + "/data' && cd '" + Dir + "' && " + certificateScript() +
                 " && rm -f ca.key"))
        {
            Error = "cannot make the certificates";
            return;
        }
        writeConfig();
        for (const auto& user : users)
            if (!registerUser(user.first, user.second))
            {
                Error = "cannot register " + user.first;
                return;
            }
        // Through the shell for the umask of its files (the log is opened before the configuration's is set).
        const std::string start = "umask 077 && exec /usr/bin/prosody --config '" + config() + "' -F";
        std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                                   const_cast<char*>(start.c_str()), nullptr};
        if (posix_spawn(&Pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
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

    // prosodyctl asks for the password twice, a line each, on its standard input.
    bool registerUser(const std::string& name, const std::string& password) const
    {
        if (password.find('\n') != std::string::npos) return false;
        const std::string command = "umask 077 && prosodyctl --config '" + config() + "' register '" + name +
                                    "' localhost >>'" + Dir + "/prosodyctl.log' 2>&1";
        FILE* in = popen(command.c_str(), "w");
        if (!in) return false;
        const std::string lines = password + "\n" + password + "\n";
        const bool written = fwrite(lines.data(), 1, lines.size(), in) == lines.size();
        return pclose(in) == 0 && written;
    }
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
          << "umask = \"077\"\n"
          << "interfaces = { \"127.0.0.1\" }\n"
          << "c2s_ports = { " << Port << " }\n"
          << "modules_enabled = { \"roster\"; \"saslauth\"; \"tls\"; \"disco\"; \"ping\"; }\n"
          << "modules_disabled = { \"s2s\"; \"offline\"; \"c2s_timeout\"; }\n"
          << "authentication = \"internal_hashed\"\n"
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
