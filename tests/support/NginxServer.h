#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace host::test {

// Debian's nginx serving a folder on 127.0.0.1, with a configuration and
// working folder of its own, from construction to destruction.
class NginxServer {
public:
    explicit NginxServer(const std::filesystem::path& root);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    std::string Url(std::string_view path) const;
    // The access log: one line per request, "path?query status".
    std::string AccessLog() const;

private:
    std::filesystem::path mPrefix;
    int mPort = 0;
    pid_t mPid = -1;
};

}  // namespace host::test
