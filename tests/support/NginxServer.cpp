#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace host::test {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the system considers free right now.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(s);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(s);
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

}  // namespace

NginxServer::NginxServer(const std::filesystem::path& root) {
    std::string pattern = (std::filesystem::temp_directory_path() / "host_nginx_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for nginx");
    mPrefix = pattern;
    mPort = FreePort();
    const std::string p = mPrefix.string();
    std::ofstream(mPrefix / "nginx.conf") << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                                          << "pid " << p << "/nginx.pid;\nerror_log " << p << "/error.log;\n"
                                          << "events { worker_connections 64; }\n"
                                          << "http {\n  log_format flow '$request_uri $status';\n"
                                          << "  access_log " << p << "/access.log flow;\n"
                                          << "  client_body_temp_path " << p << "/body;\n"
                                          << "  proxy_temp_path " << p << "/proxy;\n"
                                          << "  fastcgi_temp_path " << p << "/fastcgi;\n"
                                          << "  uwsgi_temp_path " << p << "/uwsgi;\n"
                                          << "  scgi_temp_path " << p << "/scgi;\n"
                                          << "  server {\n    listen 127.0.0.1:" << mPort << ";\n"
                                          << "    root " << std::filesystem::absolute(root).string() << ";\n"
                                          << "  }\n}\n";
    std::vector<std::string> words{"/usr/sbin/nginx", "-p", p, "-c", p + "/nginx.conf", "-e", p + "/error.log"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&mPid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start /usr/sbin/nginx");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Accepts(mPort)) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("nginx did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

NginxServer::~NginxServer() {
    if (mPid > 0) {
        ::kill(mPid, SIGTERM);
        ::waitpid(mPid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(mPrefix, ignored);
}

std::string NginxServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
}

std::string NginxServer::AccessLog() const {
    std::ifstream in(mPrefix / "access.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace host::test
