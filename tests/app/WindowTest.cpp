// The window path under a virtual X server: gamehost opens a window, shows
// the same picture as the off-screen path and closes cleanly.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

extern char** environ;

namespace host::platform::desktop {
namespace {

using namespace std::chrono_literals;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A child process with its output in a file; killed if still running at the end.
class Child {
public:
    Child(std::vector<std::string> args, const std::vector<std::string>& extraEnv, const std::string& output,
          int keepFd = -1) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e; ++e) {
            const std::string_view var(*e);
            const auto name = var.substr(0, var.find('=') + 1);
            if (name != "DISPLAY=" && std::none_of(extraEnv.begin(), extraEnv.end(), [&](auto& x) { return x.starts_with(name); }))
                env.emplace_back(var);
        }
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        if (::posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (mPid <= 0) return;
        ::kill(mPid, SIGTERM);
        if (Wait(10s) < 0) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return mPid > 0; }
    // The exit status, or -1 when the child is still running after the timeout.
    int Wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

private:
    pid_t mPid = -1;
};

class WindowTest : public testing::Test {
protected:
    // Starts Xvfb on a display number it picks itself and reports once it is ready.
    void SetUp() override {
        const char* xvfb = "/usr/bin/Xvfb";
        if (::access(xvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps.sh installs it)";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        server = std::make_unique<Child>(
            std::vector<std::string>{xvfb, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
            std::vector<std::string>{}, dir.path() + "/xvfb.log", ready[1]);
        ::close(ready[1]);
        ASSERT_TRUE(server->Started());
        pollfd fd{ready[0], POLLIN, 0};
        std::string number;
        char c = 0;
        while (::poll(&fd, 1, 10'000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << Bytes(dir.path() + "/xvfb.log");
        display = ":" + number;
    }

    int RunHost(const std::vector<std::string>& extra, const std::string& name, std::vector<std::string> env = {}) {
        std::vector<std::string> args{GAMEHOST_EXE, "--package", HOST_SOURCE_DIR "/examples/demo/package", "--data",
                                      dir.path() + "/data-" + name, "--virtual-clock", "--frames", "5", "--screenshot",
                                      dir.path() + "/" + name + ".png"};
        args.insert(args.end(), extra.begin(), extra.end());
        env.push_back("DISPLAY=" + display);
        Child host(args, env, dir.path() + "/" + name + ".out");
        return host.Wait(60s);
    }
    std::string Output(const std::string& name) const { return Bytes(dir.path() + "/" + name + ".out"); }

    test::TempDir dir;
    std::unique_ptr<Child> server;
    std::string display;
};

TEST_F(WindowTest, TheWindowShowsWhatTheOffscreenPathDrawsAndClosesCleanly) {
    // SDL unloads the X11 libraries it opened before the leak check runs, so
    // what they keep cannot be told apart by library name; the windowed run
    // alone goes without it.
    ASSERT_EQ(RunHost({}, "window", {"ASAN_OPTIONS=detect_leaks=0"}), 0) << Output("window");
    // 1080 x 1920 scaled down to the 1024 rows of the virtual display.
    EXPECT_NE(Output("window").find("Window of 576 x 1024 pixels for a screen of 1080 x 1920"), std::string::npos)
        << Output("window");
    ASSERT_EQ(RunHost({"--headless"}, "headless"), 0) << Output("headless");
    EXPECT_EQ(Output("headless").find("Window of"), std::string::npos);

    const std::string shown = Bytes(dir.path() + "/window.png");
    EXPECT_GT(shown.size(), 1000u);
    EXPECT_EQ(shown, Bytes(dir.path() + "/headless.png"));
}

}  // namespace
}  // namespace host::platform::desktop
