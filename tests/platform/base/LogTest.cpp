#include "platform/base/Log.h"

#include <gtest/gtest.h>

namespace host::platform {
namespace {

TEST(Log, CaptureSinkKeepsTextAndLevelUnchanged) {
    ScopedCapture capture;
    Log::Info("Load Setting File...\n/pkg/Setting.xml");
    Log::Warning("w");
    Log::Error("e");
    auto lines = capture->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Load Setting File...\n/pkg/Setting.xml");
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].level, LogLevel::Error);
}

TEST(Log, MinimumLevelDropsLowerLines) {
    ScopedCapture capture;
    Log::SetMinimumLevel(LogLevel::Warning);
    Log::Info("Load config finish\nASSET#http://127.0.0.1/\n");  // whole, continuation lines and all
    Log::Warning("shown");
    Log::SetMinimumLevel(LogLevel::Info);
    EXPECT_EQ(capture->Texts(), std::vector<std::string>{"shown"});
}

}  // namespace
}  // namespace host::platform
