#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "platform/base/Log.h"

namespace host::platform {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(FileSink, AppendsLevelAndMessageLinesAsTheyAreWritten) {
    test::TempDir dir;
    const std::string path = dir.Write("log.txt", "earlier\n");
    {
        FileSink sink(path);
        sink.Write(LogLevel::Info, "Load Setting File...");
        EXPECT_EQ(ReadText(path), "earlier\ninfo: Load Setting File...\n");
        sink.Write(LogLevel::Warning, "a: b");
    }
    FileSink(path).Write(LogLevel::Error, "e");
    EXPECT_EQ(ReadText(path), "earlier\ninfo: Load Setting File...\nwarning: a: b\nerror: e\n");
}

TEST(FileSink, UnopenableFileThrowsNamingIt) {
    test::TempDir dir;
    const std::string path = dir.path() + "/missing/log.txt";
    EXPECT_THAT([&] { FileSink sink(path); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq("cannot open log file: " + path)));
}

}  // namespace
}  // namespace host::platform
