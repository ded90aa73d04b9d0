// gamehost as a process, booting against a content server on 127.0.0.1: the
// virtual clock that waits for the network, and --strict.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/io/PersistentStore.h"
#include "support/StartupBundles.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TestHttpServer;
using Behaviour = TestHttpServer::Behaviour;
using testing::HasSubstr;
using testing::Not;

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A package, a data directory with the script bundles in its cache, and a
// content site with empty manifests, all pointing at one another.
class HostRun : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(site / "config/1.0");
        fs::create_directories(site / "content/android");
        fs::create_directories(site / "content/data");
        std::ofstream(site / "config/1.0/config.txt") << "ASSET#" << server.Url("/content/") << "\n";
        std::ofstream(site / "content/android/version.txt");
        std::ofstream(site / "content/data/xversion.txt");
        fs::copy(HOST_SOURCE_DIR "/examples/demo/package", package,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::ofstream(package / "Setting.xml") << "<settings><setting version=\"1.0\" build=\"1\" channel=\"test\" "
                                                  "server=\""
                                               << server.Url("/config") << "\" /></settings>\n";
        Scripts({{"main.lua", "function main() print('main ran') end"}});
        // As after a first start: the package (which has no archive here) is unpacked.
        platform::PersistentStore((data / "prefs.db").string()).SetString("Version", "1.0");
    }
    void Scripts(const test::Scripts& scripts) { test::WriteStartupBundles(data / "cache/1.0", scripts); }

    struct Result {
        int status;
        std::string output;
    };
    Result Run(const std::string& options) {
        const std::string out = dir.path() + "/out.txt";
        const std::string command = std::string(GAMEHOST_EXE) + " --package " + package.string() + " --data " +
                                    data.string() + " --headless --virtual-clock " + options + " > " + out + " 2>&1";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Contents(out)};
    }

    test::TempDir dir;
    const fs::path site = dir.path() + "/site", package = dir.path() + "/package", data = dir.path() + "/data";
    TestHttpServer server{site.string()};
};

TEST_F(HostRun, OnTheVirtualClockFramesWaitForTheNetworkSoAShortRunGetsThroughTheBoot) {
    // Each answer comes long after a frame that draws nothing has ended.
    for (const char* path : {"/config/1.0/config.txt", "/content/android/version.txt", "/content/data/xversion.txt"})
        server.Script(path, {Behaviour::Stall(100ms)});
    const auto run = Run("--frames 60");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("main ran"));
}

TEST_F(HostRun, StrictEndsTheRunAtTheFirstErrorWithStatusOne) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"a script error",
         [this] {
             Scripts({{"main.lua", "function main() error('boom') end"}});
         },
         "main.lua:1: boom"},
        {"a stopped boot", [this] { fs::remove(package / "Setting.xml"); }, "Failed to Load Setting Xml"},
        {"a client too old", [this] { std::ofstream(site / "config/1.0/config.txt", std::ios::app) << "BUILD#5\n"; },
         "The client's build 1 is older than the config's BUILD 5: the boot stops"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const auto lenient = Run("--frames 300");
        EXPECT_EQ(lenient.status, 0) << lenient.output;
        EXPECT_THAT(lenient.output, HasSubstr(c.shown));
        const auto strict = Run("--frames 300 --strict");
        EXPECT_EQ(strict.status, 1) << strict.output;
        EXPECT_THAT(strict.output, HasSubstr(c.shown));
        EXPECT_THAT(strict.output, HasSubstr("gamehost: the run ended at its first error (--strict)"));
        SetUp();  // the next case starts from a sound setup
    }
}

TEST_F(HostRun, APackageThatCannotShowItsGameSaysSoOnceAtStart) {
    const std::string warning = "This package cannot show its game:";
    EXPECT_THAT(Run("--frames 5").output, Not(HasSubstr(warning)));

    fs::remove(package / "templates/PreloadView.json");
    fs::remove(package / "fonts/DejaVuSans.ttf");
    std::ofstream(package / "scenes/Main.json") << R"({"objects": [{"name": "Main", "components": []}]})";
    const auto run = Run("--frames 5");
    EXPECT_THAT(run.output, HasSubstr(warning + std::string(" no templates/PreloadView.json; no fonts/DejaVuSans.ttf; "
                                                            "no object tagged \"UIRoot\" at the top of the first "
                                                            "scene, Main")));
    const auto at = run.output.find(warning);
    EXPECT_EQ(run.output.find(warning, at + 1), std::string::npos) << "once";
}

TEST_F(HostRun, AScriptErrorIsShownOverTheGame) {
    Scripts({{"main.lua", "function main() UpdateBeat:Add(function() local t = nil; return t.x end) end"}});
    const auto run = Run("--frames 120 --print-tree");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("ErrorPanel"));
    EXPECT_THAT(run.output, HasSubstr("Script error"));
    EXPECT_THAT(run.output, HasSubstr("attempt to index local 't' (a nil value)"));
    EXPECT_THAT(run.output, HasSubstr("more times, until frame")) << "the log has it once, then its count";
}

TEST_F(HostRun, CountsAndTimesOfZeroOrLessAreRefusedInOneShortLine) {
    for (const std::string option : {"--seconds -1", "--frames 0", "--frame-time -0.5"}) {
        SCOPED_TRACE(option);
        const auto run = Run(option);
        EXPECT_EQ(run.status, 2);
        const std::string name = option.substr(0, option.find(' ')), value = option.substr(option.find(' ') + 1);
        EXPECT_EQ(run.output, "gamehost: " + name + ": must be above 0, got " + value + " (see --help)\n");
    }
}

}  // namespace
}  // namespace host
