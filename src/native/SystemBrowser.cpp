/*
 * Starts an external opener program with a checked web address as its argument. Open validates the
 * address, spawns the program and leaves a detached thread to collect its exit status, so true
 * means only that the program was started.
 */
#include "native/SystemBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "core/HostLog.h"

extern char** environ;

namespace host {
namespace {

std::string& OpenerProgram() {
    static std::string program = "xdg-open";
    return program;
}

// http:// or https:// (any case) and a host, and nothing a program could take
// for a second argument or a line of its own.
bool IsWebAddress(const std::string& url) {
    std::string scheme = url.substr(0, url.find("://"));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if ((scheme != "http" && scheme != "https") || url.size() <= scheme.size() + 3) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

}  // namespace

void SystemBrowser::SetOpener(std::string program) { OpenerProgram() = std::move(program); }

const std::string& SystemBrowser::Opener() { return OpenerProgram(); }

bool SystemBrowser::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        LogWarning("The browser opens only http and https addresses; refused: " + url);
        return false;
    }
    std::string program = OpenerProgram();
    // argv wants writable character pointers, hence the copies.
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    // The error comes back as the return value, not in errno.
    if (const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ)) {
        LogWarning("Cannot start " + program + " to open " + url + ": " + std::strerror(error));
        return false;
    }
    LogInfo("Opened in the browser: " + url);
    std::thread([child] {
        int status = 0;
        // Without this wait the finished child would stay a zombie; a signal's interruption just
        // repeats it.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace host
