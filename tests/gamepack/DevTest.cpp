#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::GamepackProcess;
using testing::HasSubstr;

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Appended to a main.lua: after the game's own main, a panel over the
// whole screen in that colour.
std::string Overlay(const std::string& colour) {
    return "\nlocal gameMain = main\nfunction main()\n    gameMain()\n"
           "    local panel = SceneObject.NewUI(\"Overlay\", LuaHelper.GetLayerManager().UIPopup)\n"
           "    panel.transform.sizeDelta = {x = 2000, y = 2000}\n"
           "    panel:AddComponent(\"Image\").color = " +
           colour + "\n    print(\"overlay " + colour + "\")\nend\n";
}

// The round trip an author makes: a game folder run by gamepack dev, a script
// saved while it runs, and the change on the screen without a new command.
TEST(GamepackDev, ANewGameRunsAtOnceAndASavedScriptRunsAMomentLater) {
    test::TempDir dir;
    const fs::path game = dir.path() + "/my-game";
    const auto made = GamepackProcess::Run({"init", game.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const fs::path main = game / "scripts/main.lua";
    const std::string script = Contents(main);
    const fs::path shot = dir.path() + "/screen.png";

    GamepackProcess dev({"dev", game.string(), "--screenshot", shot.string(), "--", "--headless", "--seconds", "120"});
    ASSERT_TRUE(dev.ReadUntil([&] { return fs::exists(shot); }, 60s)) << dev.ErrorSoFar();
    const std::string first = Contents(shot);

    std::ofstream(main, std::ios::binary) << script + Overlay("{r = 0.8, g = 0.1, b = 0.1, a = 1}");
    EXPECT_TRUE(dev.ReadUntil([&] { return fs::exists(shot) && Contents(shot) != first; }, 60s)) << dev.ErrorSoFar();

    std::ofstream(main, std::ios::binary) << "function main( end\n";
    EXPECT_TRUE(dev.ReadUntil(
        [&] { return dev.ErrorSoFar().find("the game goes on with the last build") != std::string::npos; }, 30s));

    dev.Signal(SIGTERM);
    const auto result = dev.Wait();
    EXPECT_THAT(result.out, HasSubstr("main: the scripts are running"));
    EXPECT_THAT(result.out, HasSubstr("overlay {r = 0.8, g = 0.1, b = 0.1, a = 1}"));
    EXPECT_THAT(result.err, HasSubstr("gamepack: rebuilt; the game restarts"));
    EXPECT_THAT(result.err, HasSubstr("main.lua:1:"));
    EXPECT_TRUE(fs::exists(game / ".dev/site/android/version.txt.sig")) << "the content is signed";
}

// On a virtual clock, frames wait for the network while it is busy: a short
// run of game time against a live server still gets through the boot to the
// game's main, and ends on its own.
TEST(GamepackDev, AVirtualClockRunReachesTheGameAndEnds) {
    test::TempDir dir;
    const fs::path game = dir.path() + "/my-game";
    ASSERT_EQ(GamepackProcess::Run({"init", game.string()}).status, 0);
    const auto started = std::chrono::steady_clock::now();
    const auto run = GamepackProcess::Run({"dev", game.string(), "--screenshot", dir.path() + "/screen.png", "--",
                                           "--headless", "--virtual-clock", "--seconds", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("main: the scripts are running"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_TRUE(fs::exists(dir.path() + "/screen.png"));
}

}  // namespace
}  // namespace host
