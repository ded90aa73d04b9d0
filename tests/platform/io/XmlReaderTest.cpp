#include "platform/io/XmlReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::vector<std::string> Names(std::string_view bytes) {
    XmlReader reader(bytes);
    std::vector<std::string> names;
    while (reader.Next()) names.emplace_back(reader.Name());
    return names;
}

TEST(XmlReader, VisitsElementsInDocumentOrderAtAnyDepth) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<!-- settings -->\n"
        "<root>text<setting version=\"1\"/><group><setting version=\"2\"><inner/></setting></group>"
        "<![CDATA[<fake/>]]><?pi data?><last/></root>";
    EXPECT_THAT(Names(xml), ElementsAre("root", "setting", "group", "setting", "inner", "last"));
}

TEST(XmlReader, StaysAtTheEndOnceThere) {
    XmlReader reader("<only/>");
    EXPECT_TRUE(reader.Next());
    EXPECT_FALSE(reader.Next());
    EXPECT_FALSE(reader.Next());
}

TEST(XmlReader, EverySettingIsSeenSoThatTheCallerCanKeepTheLast) {
    XmlReader reader(
        "<config><setting version=\"1.0\" build=\"7\"/><other version=\"x\"/>"
        "<nested><setting version=\"2.0\"/></nested></config>");
    std::vector<std::string> versions;
    while (reader.Next())
        if (reader.Name() == "setting") versions.push_back(reader.Attribute("version").value_or("?"));
    EXPECT_THAT(versions, ElementsAre("1.0", "2.0"));
}

TEST(XmlReader, AttributesByExactNameOrNone) {
    XmlReader reader("<setting server=\"http://a/b?x=1&amp;y=2\" channel=\"\" Build=\"3\"/>");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Attribute("server"), "http://a/b?x=1&y=2");
    EXPECT_EQ(reader.Attribute("channel"), "") << "present but empty is not missing";
    EXPECT_EQ(reader.Attribute("build"), std::nullopt) << "names are case-sensitive";
    EXPECT_EQ(reader.Attribute("server2"), std::nullopt);
}

TEST(XmlReader, DetectsTheEncoding) {
    const std::string utf16le("\xFF\xFE<\0a\0 \0v\0=\0\"\0\xE9\0\"\0/\0>\0", 22);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8", "<a v=\"\xC3\xA9\"/>"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF<a v=\"\xC3\xA9\"/>"},
        {"UTF-16LE with a byte order mark", utf16le},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlReader reader(c.bytes);
        ASSERT_TRUE(reader.Next());
        EXPECT_EQ(reader.Name(), "a");
        EXPECT_EQ(reader.Attribute("v"), "\xC3\xA9");
    }
}

TEST(XmlReader, ParseErrorsGiveTheMessageAndOffset) {
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"", "No document element found"},
        {"<a><b></a>", "Start-end tags mismatch"},
        {"<setting version=1/>", "Error parsing element attribute"},
        {"<a>", "Start-end tags mismatch"},
        {"<a/><b/>junk<", "Could not determine tag type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        try {
            XmlReader reader(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const XmlError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
            EXPECT_THAT(e.what(), HasSubstr("at byte " + std::to_string(e.Offset())));
            EXPECT_GE(e.Offset(), 0);
            EXPECT_LE(e.Offset(), static_cast<std::ptrdiff_t>(c.bytes.size()));
        }
    }
}

TEST(XmlReader, ErrorOffsetPointsAtTheFault) {
    try {
        XmlReader reader("<a><b></c></a>");
        FAIL() << "no error";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.Offset(), 8) << e.what();
    }
}

}  // namespace
}  // namespace host::platform
