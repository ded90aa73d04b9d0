#include <gtest/gtest.h>

#include "support/BootFlowFixture.h"
#include "support/NginxServer.h"

namespace host::test {
namespace {

class NginxFlow : public BootFlowFixture {};

// The whole flow against a stock web server, with content made by gamepack.
TEST_F(NginxFlow, BootsThroughExtractionAndDownloadsToStartup) {
    NginxServer nginx(site);
    UseServer(nginx.Url(""));
    const Files packaged{{"ui.ab", "packaged ui"}, {"luaconfig.ab", "script list"}, {"notes.txt", "plain"}};
    Pack(packaged);
    Publish("android", {{"ui.ab", "new ui"}, {"luaconfig.ab", "script list"}, {"lua64_a.ab", "64-bit"},
                        {"lua32_a.ab", "32-bit"}});
    Publish("data", {{"items.json", "[]"}});
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_EQ(CachedFile("ui.ab"), "new ui");
    EXPECT_EQ(CachedFile("notes.txt"), "plain");
    EXPECT_EQ(CachedFile("lua64_a.ab"), "64-bit");
    EXPECT_EQ(CachedFile("lua32_a.ab"), "(missing)") << "the other word size is never fetched";
    EXPECT_EQ(CachedFile("items.json"), "[]");
    const std::string access = nginx.AccessLog();
    EXPECT_NE(access.find("/content/android/ui.ab?r="), std::string::npos) << access;
    EXPECT_EQ(access.find("/content/android/luaconfig.ab"), std::string::npos) << "unpacked and current";
}

}  // namespace
}  // namespace host::test
