#include "support/GamepackProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

extern char** environ;

namespace host::test {
namespace {

constexpr int TimeoutMs = 30'000;

[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

bool GamepackProcess::Result::OneReason() const {
    return err.starts_with("gamepack: ") && err.find('\n') == err.size() - 1;
}

GamepackProcess::GamepackProcess(const std::vector<std::string>& args, bool stderrOnTerminal) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
    int errRead = -1, errWrite = -1;
    if (stderrOnTerminal) {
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
    std::vector<std::string> words{GAMEPACK_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&mPid, GAMEPACK_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(errWrite);
    mOut = out[0];
    mErr = errRead;
    if (spawned != 0) {
        errno = spawned;
        Fail("posix_spawn " GAMEPACK_EXE);
    }
}

GamepackProcess::~GamepackProcess() {
    if (mPid > 0) {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    if (mOut >= 0) ::close(mOut);
    if (mErr >= 0) ::close(mErr);
}

GamepackProcess::Result GamepackProcess::Run(const std::vector<std::string>& args, bool stderrOnTerminal) {
    return GamepackProcess(args, stderrOnTerminal).Wait();
}

bool GamepackProcess::Pump(int timeoutMs) {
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

std::string GamepackProcess::ReadLine() {
    for (;;) {
        const auto end = mOutText.find('\n');
        if (end != std::string::npos) {
            auto line = mOutText.substr(0, end);
            mOutText.erase(0, end + 1);
            return line;
        }
        if (mOut < 0) return std::exchange(mOutText, {});
        if (!Pump(TimeoutMs)) throw std::runtime_error("gamepack wrote no line in time");
    }
}

bool GamepackProcess::ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        if (!Pump(50) && mOut < 0 && mErr < 0) return done();
    }
    return true;
}

void GamepackProcess::Signal(int signal) { ::kill(mPid, signal); }

GamepackProcess::Result GamepackProcess::Wait() {
    while (mOut >= 0 || mErr >= 0)
        if (!Pump(TimeoutMs)) throw std::runtime_error("gamepack did not finish in time");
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
