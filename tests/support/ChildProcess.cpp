#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

extern char** environ;

namespace host::test {
namespace {

constexpr int TimeoutMs = 30'000;

[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

std::vector<std::string> GamepackArgv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{GAMEPACK_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

bool ChildProcess::Result::OneReason() const {
    return err.starts_with("gamepack: ") && err.find('\n') == err.size() - 1;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
    int errRead = -1, errWrite = -1;
    if (options.stderrOnTerminal) {
        errRead = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (errRead < 0 || ::grantpt(errRead) != 0 || ::unlockpt(errRead) != 0) Fail("posix_openpt");
        errWrite = ::open(::ptsname(errRead), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (errWrite < 0) Fail("open pty");
    } else {
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0) Fail("pipe");
        errRead = err[0];
        errWrite = err[1];
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errWrite, 2);
    if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (auto& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (!std::string_view(*variable).starts_with("PATH=")) variables.emplace_back(*variable);
    std::string path = "PATH=";
    for (const auto& folder : options.path) path += folder + ":";
    const char* inherited = ::getenv("PATH");
    variables.push_back(path + (inherited ? inherited : "/usr/bin:/bin"));
    std::vector<char*> env;
    for (auto& variable : variables) env.push_back(variable.data());
    env.push_back(nullptr);
    const int spawned = ::posix_spawn(&mPid, argv.at(0).c_str(), &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(errWrite);
    mOut = out[0];
    mErr = errRead;
    if (spawned != 0) {
        errno = spawned;
        Fail(("posix_spawn " + argv.at(0)).c_str());
    }
    if (options.ownGroup) mGroup = mPid;
}

ChildProcess::~ChildProcess() {
    // The group also holds what the child left running in the background.
    if (mGroup > 0) ::kill(-mGroup, SIGKILL);
    if (mPid > 0) {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    if (mOut >= 0) ::close(mOut);
    if (mErr >= 0) ::close(mErr);
}

GamepackProcess::GamepackProcess(const std::vector<std::string>& args, bool stderrOnTerminal)
    : ChildProcess(GamepackArgv(args), {.dir = {}, .stderrOnTerminal = stderrOnTerminal, .ownGroup = false, .path = {}}) {}

GamepackProcess::Result GamepackProcess::Run(const std::vector<std::string>& args, bool stderrOnTerminal) {
    return GamepackProcess(args, stderrOnTerminal).Wait();
}

bool ChildProcess::Pump(int timeoutMs) {
    std::vector<pollfd> open;
    for (int fd : {mOut, mErr})
        if (fd >= 0) open.push_back({fd, POLLIN, 0});
    if (open.empty()) return false;
    const int ready = ::poll(open.data(), open.size(), timeoutMs);
    if (ready < 0 && errno == EINTR) return true;
    if (ready < 0) Fail("poll");
    if (ready == 0) return false;
    for (const auto& entry : open) {
        if (entry.revents == 0) continue;
        char buffer[4096];
        const auto got = ::read(entry.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        const bool out = entry.fd == mOut;
        if (got <= 0) {  // the end, or EIO once a terminal's last writer has gone
            ::close(entry.fd);
            (out ? mOut : mErr) = -1;
            continue;
        }
        (out ? mOutText : mErrText).append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

std::string ChildProcess::ReadLine() {
    for (;;) {
        const auto end = mOutText.find('\n');
        if (end != std::string::npos) {
            auto line = mOutText.substr(0, end);
            mOutText.erase(0, end + 1);
            return line;
        }
        if (mOut < 0) return std::exchange(mOutText, {});
        if (!Pump(TimeoutMs)) throw std::runtime_error("the child wrote no line in time");
    }
}

bool ChildProcess::ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        if (!Pump(50) && mOut < 0 && mErr < 0) return done();
    }
    return true;
}

void ChildProcess::Signal(int signal) { ::kill(mPid, signal); }

void ChildProcess::Interrupt() { ::kill(mGroup > 0 ? -mGroup : mPid, SIGINT); }

ChildProcess::Result ChildProcess::Wait() {
    while (mOut >= 0 || mErr >= 0)
        if (!Pump(TimeoutMs)) throw std::runtime_error("the child did not finish in time");
    int status = 0;
    while (::waitpid(mPid, &status, 0) < 0)
        if (errno != EINTR) Fail("waitpid");
    mPid = -1;
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = std::exchange(mOutText, {});
    result.err = std::exchange(mErrText, {});
    return result;
}

}  // namespace host::test
