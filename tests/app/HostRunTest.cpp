// gamehost as a process, booting against a content server on 127.0.0.1: the
// virtual clock that waits for the network, --strict and --input.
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

TEST_F(HostRun, OnTheVirtualClockTheWallClockMovesWithTheFrames) {
    Scripts({{"main.lua", R"(
        function main()
            local first, frames = Util.GetTime(), 0
            print(string.format("started at %d", first))
            UpdateBeat:Add(function()
                frames = frames + 1
                if frames == 8 then print(string.format("after 8 frames %d ms", Util.GetTime() - first)) end
            end)
        end)"}});
    const auto before = std::chrono::system_clock::now();
    const auto run = Run("--frames 60 --frame-time 0.125 --strict");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("after 8 frames 1000 ms"));
    // From the real time at start-up.
    const auto at = run.output.find("started at ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::chrono::system_clock::time_point started{
        std::chrono::milliseconds(std::stoll(run.output.substr(at + 11)))};
    EXPECT_GE(started, before - 1s);
    EXPECT_LE(started, std::chrono::system_clock::now() + 60 * 125ms);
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

TEST_F(HostRun, AReplayedInputFileClicksAScriptsButton) {
    // A button in the middle of the screen: 1080 x 1920 pixels for 720 x 1280 units.
    Scripts({{"main.lua", R"(
        function main()
            local button = SceneObject.NewUI("Button", LuaHelper.GetLayerManager().UIModule)
            button.transform.sizeDelta = {x = 200, y = 100}
            button:AddComponent("Image")
            LuaListener.Get(button, "ok").onClick = function(go, data, event)
                print(string.format("clicked %s %s at %d,%d from %d,%d", go.name, data, event.position.x,
                                    event.position.y, event.pressPosition.x, event.pressPosition.y))
            end
        end)"}});
    std::ofstream(dir.path() + "/input.json") << R"([
        // Beside the button, then on it: one click.
        {"frame": 100, "press": [200, 200]},
        {"frame": 101, "release": [200, 200]},
        {"time": 1.75, "press": [500, 950]},
        {"time": 1.75, "move": [520, 960]},
        {"frame": 110, "release": [530, 970]}
    ])";
    const auto run = Run("--frames 120 --strict --input " + dir.path() + "/input.json");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("clicked Button ok at 530,970 from 500,950"));
    const auto first = run.output.find("clicked");
    EXPECT_EQ(run.output.find("clicked", first + 1), std::string::npos) << run.output;
}

TEST_F(HostRun, AMalformedInputFileIsRefusedAtStartInOneLine) {
    const struct {
        const char* file;
        std::string reason;
    } cases[] = {
        {R"([{"frame": 1, )",
         "parse error at line 1, column 15: syntax error while parsing object key - "
         "unexpected end of input; expected string literal"},
        {R"({"frame": 1})", "the file must be an array of entries"},
        {R"([1])", "entry 1: an entry must be an object"},
        {R"([{"frame": 1, "key": "Enter"}, {"press": [1, 2]}])",
         "entry 2: an entry needs either \"frame\" or \"time\""},
        {R"([{"frame": 1, "time": 2, "key": "Enter"}])", "entry 1: an entry needs either \"frame\" or \"time\""},
        {R"([{"frame": 0, "key": "Enter"}])", "entry 1: \"frame\" must be a whole number from 1"},
        {R"([{"frame": 1.5, "key": "Enter"}])", "entry 1: \"frame\" must be a whole number from 1"},
        {R"([{"time": -1, "key": "Enter"}])", "entry 1: \"time\" must be seconds from 0"},
        {R"([{"frame": 5, "key": "Enter"}, {"frame": 3, "key": "Enter"}])",
         "entry 2: its frame comes before an earlier entry's"},
        {R"([{"frame": 1}])", "entry 1: an entry needs one of \"press\", \"move\", \"release\", \"text\" or \"key\""},
        {R"([{"frame": 1, "press": [1, 2], "release": [1, 2]}])",
         "entry 1: an entry needs one of \"press\", \"move\", \"release\", \"text\" or \"key\""},
        {R"([{"frame": 1, "press": [1]}])", "entry 1: \"press\" must be a position [x, y] in screen pixels"},
        {R"([{"frame": 1, "move": ["1", 2]}])", "entry 1: \"move\" must be a position [x, y] in screen pixels"},
        {R"([{"frame": 1, "press": [1, 2], "button": 3}])", "entry 1: \"button\" must be a whole number from 0 to 2"},
        {R"([{"frame": 1, "text": "a", "pointer": 1}])",
         "entry 1: \"pointer\" and \"button\" go with \"press\", \"move\" and \"release\""},
        {R"([{"frame": 1, "text": 5}])", "entry 1: \"text\" must be a string"},
        {R"([{"frame": 1, "key": "Space"}])",
         "entry 1: \"key\" must be one of Backspace, Delete, Left, Right, Home, End, Enter, Escape, Tab"},
        {R"([{"frame": 1, "key": "Enter", "at": 3}])", "entry 1: unknown field \"at\""},
    };
    const std::string file = dir.path() + "/input.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(file) << c.file;
        const auto run = Run("--frames 1 --input " + file);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "gamehost: --input " + file + ": " + c.reason + "\n");
    }
    const auto missing = Run("--frames 1 --input " + dir.path() + "/none.json");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "gamehost: --input " + dir.path() + "/none.json: cannot read the file\n");
}

}  // namespace
}  // namespace host
