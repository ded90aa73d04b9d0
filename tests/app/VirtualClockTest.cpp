// gamehost on its virtual clock against a content server slower than a
// frame: each frame waits for the network while it is busy, so that a run of
// a few frames of game time still gets through the boot.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(VirtualClock, FramesWaitForTheNetworkSoAShortRunGetsThroughTheBoot) {
    test::TempDir dir;
    const fs::path site = dir.path() + "/site", package = dir.path() + "/package", data = dir.path() + "/data";
    fs::create_directories(site / "config/1.0");
    fs::create_directories(site / "content/android");
    fs::create_directories(site / "content/data");
    TestHttpServer server(site.string());
    std::ofstream(site / "config/1.0/config.txt") << "ASSET#" << server.Url("/content/") << "\n";
    std::ofstream(site / "content/android/version.txt");
    std::ofstream(site / "content/data/xversion.txt");
    // Each answer comes long after a frame that draws nothing has ended.
    for (const char* path : {"/config/1.0/config.txt", "/content/android/version.txt", "/content/data/xversion.txt"})
        server.Script(path, {Behaviour::Stall(100ms)});
    fs::copy(HOST_SOURCE_DIR "/examples/demo/package", package, fs::copy_options::recursive);
    std::ofstream(package / "Setting.xml") << "<settings><setting version=\"1.0\" build=\"1\" channel=\"test\" server=\""
                                           << server.Url("/config") << "\" /></settings>\n";
    test::WriteStartupBundles(data / "cache/1.0");

    const std::string output = dir.path() + "/out.txt";
    const std::string command = std::string(GAMEHOST_EXE) + " --package " + package.string() + " --data " +
                                data.string() + " --headless --virtual-clock --frames 60 > " + output + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << Contents(output);
    EXPECT_THAT(Contents(output), HasSubstr("App Startup..."));
}

}  // namespace
}  // namespace host
