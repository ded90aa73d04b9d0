#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/GamepackProcess.h"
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

// A panel in the colour and with the text that main.lua says.
std::string MainScript(const std::string& colour, const std::string& text) {
    return R"(function main()
    local panel = SceneObject.NewUI("Panel", LuaHelper.GetLayerManager().UIModule)
    panel.transform.sizeDelta = {x = 600, y = 600}
    panel:AddComponent("Image").color = )" +
           colour + R"(
    local label = SceneObject.NewUI("Label", panel.transform)
    label.transform.sizeDelta = {x = 600, y = 200}
    local text = label:AddComponent("Text")
    text.fontSize = 60
    text.text = ")" + text + R"("
    print("main ran: )" + text + R"(")
end
)";
}

// The round trip an author makes: a game folder run by gamepack dev, a script
// saved while it runs, and the change on the screen without a new command.
TEST(GamepackDev, ASavedScriptRunsAMomentLaterWithoutRestartingTheCommand) {
    test::TempDir dir;
    const fs::path game = dir.path() + "/game";
    fs::create_directories(game);
    fs::copy(HOST_SOURCE_DIR "/examples/demo/package", game / "package", fs::copy_options::recursive);
    dir.Write("game/assets/ui/hello.txt", "hello");
    dir.Write("game/folders.txt", "# one bundle for the UI, one per script\nui|1\nLua64|2\nLua32|2\n");
    dir.Write("game/scripts/main.lua", MainScript("{r = 0.8, g = 0.1, b = 0.1, a = 1}", "first"));
    const fs::path shot = dir.path() + "/screen.png";

    GamepackProcess dev({"dev", game.string(), "--screenshot", shot.string(), "--", "--headless", "--seconds", "120"});
    ASSERT_TRUE(dev.ReadUntil([&] { return fs::exists(shot); }, 60s)) << dev.ErrorSoFar();
    const std::string first = Contents(shot);

    dir.Write("game/scripts/main.lua", MainScript("{r = 0.1, g = 0.7, b = 0.2, a = 1}", "second"));
    EXPECT_TRUE(dev.ReadUntil([&] { return fs::exists(shot) && Contents(shot) != first; }, 60s)) << dev.ErrorSoFar();

    dir.Write("game/scripts/main.lua", "function main( end\n");
    EXPECT_TRUE(dev.ReadUntil(
        [&] { return dev.ErrorSoFar().find("the game goes on with the last build") != std::string::npos; }, 30s));

    dev.Signal(SIGTERM);
    const auto result = dev.Wait();
    EXPECT_THAT(result.out, HasSubstr("main ran: first"));
    EXPECT_THAT(result.out, HasSubstr("main ran: second"));
    EXPECT_THAT(result.err, HasSubstr("gamepack: rebuilt; the game restarts"));
    EXPECT_THAT(result.err, HasSubstr("main.lua:1:"));
    EXPECT_TRUE(fs::exists(game / ".dev/site/android/version.txt.sig")) << "the content is signed";
}

}  // namespace
}  // namespace host
