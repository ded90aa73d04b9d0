#include "core/Config.h"

#include "platform/base/Log.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

class ConfigTest : public ::testing::Test {
protected:
    void TearDown() override { Config::dict.clear(); }
};

struct TableCase {
    const char* name;
    const char* text;
    Table expected;
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

class ConfigTableTest : public ConfigTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(ConfigTableTest, FillsTheTableByTheLineRules) {
    Config::Set(GetParam().text);
    EXPECT_EQ(Config::dict, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigTableTest,
    ::testing::Values(
        TableCase{"Plain", "ASSET#http://cdn/\nLOGGER#0", {{"ASSET", "http://cdn/"}, {"LOGGER", "0"}}},
        TableCase{"BlanksAroundAndInside", "  AS SET  #  http://cd n/ ", {{"ASSET", "http://cdn/"}}},
        TableCase{"SecondHashEndsTheValue", "KEY#value#ignored#more", {{"KEY", "value"}}},
        TableCase{"NoHashAndEmptyLinesIgnored", "\n\njust text\n   \nK#v\n", {{"K", "v"}}},
        TableCase{"CarriageReturnRemoved", "A#1\r\nB#2\r\n", {{"A", "1"}, {"B", "2"}}},
        TableCase{"TabsTrimmedAtTheEnds", "\tA#1\t", {{"A", "1"}}},
        TableCase{"LeadingHashGivesEmptyKey", "#comment", {{"", "comment"}}},
        TableCase{"EmptyValue", "K#", {{"K", ""}}},
        TableCase{"CaseSensitive", "key#a\nKEY#b", {{"key", "a"}, {"KEY", "b"}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConfigTest, SetReplacesTheWholeTable) {
    Config::Set("A#1\nB#2");
    Config::Set("C#3");
    EXPECT_EQ(Config::dict, (Table{{"C", "3"}}));
}

TEST_F(ConfigTest, GetGivesValueEmptyOrDefault) {
    Config::Set("A#1\nE#");
    EXPECT_EQ(Config::Get("A"), "1");
    EXPECT_EQ(Config::Get("missing"), "");
    EXPECT_EQ(Config::Get("missing", "def"), "def");
    EXPECT_EQ(Config::Get("A", "def"), "1");
    EXPECT_EQ(Config::Get("E", "def"), "");  // present though empty
}

TEST_F(ConfigTest, RepeatedKeyKeepsTheLaterLineAndWarns) {
    platform::ScopedCapture capture;
    Config::Set("ASSET#first\nASSET#second\n#a\n#b");
    EXPECT_EQ(Config::dict, (Table{{"ASSET", "second"}, {"", "b"}}));
    auto lines = capture->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, platform::LogLevel::Warning);
    EXPECT_EQ(lines[0].text, "config.txt: repeated key \"ASSET\", the later line wins");
    EXPECT_EQ(lines[1].text, "config.txt: repeated key \"\", the later line wins");
}

}  // namespace
}  // namespace host
