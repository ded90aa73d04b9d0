#include "util/Utf16.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// What crosses to Java and back: UTF-8 from anywhere as UTF-16, and UTF-16
// with lone surrogates as UTF-8.
TEST(Utf16Test, Utf8BecomesUtf16WithMalformedBytesReplaced) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {std::string("nul\0here", 8), std::u16string(u"nul\0here", 8)},
        {"\xC3\xA9\xE4\xBD\xA0", u"\u00E9\u4F60"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},         // no sequence starts with C0
        {"\xE2\x82", u"\uFFFD\uFFFD"},         // cut short
        {"\xF4\x90\x80\x80", u"\uFFFD"},       // beyond U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16::FromUtf8(c.utf8), c.utf16) << c.utf8;
}

TEST(Utf16Test, WellFormedTextMakesTheRoundTrip) {
    const std::string text = "K\xC3\xA9y|\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80";
    EXPECT_EQ(Utf16::ToUtf8(Utf16::FromUtf8(text)), text);
}

}  // namespace
}  // namespace host
