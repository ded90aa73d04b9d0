#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/lua/StructLibrary.h"
#include "support/LuaChunks.h"

namespace host::platform {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;
using Results = std::vector<std::string>;

class StructLibraryTest : public testing::Test, protected test::LuaChunks {
protected:
    // testing::Test has a Run of its own.
    using LuaChunks::Run;

    StructLibraryTest() : LuaChunks({{"struct", &luaopen_struct}}) {}
};

TEST_F(StructLibraryTest, OpensAsTheGlobalAndTheModule) {
    EXPECT_EQ(Run("return rawequal(struct, require 'struct'), type(struct.pack), type(struct.unpack), "
                  "type(struct.size)"),
              (Results{"true", "function", "function", "function"}));
}

// The uses the library's manual shows.
TEST_F(StructLibraryTest, DocumentedExamplesGiveTheirResults) {
    const struct {
        const char* chunk;
        Results results;
    } cases[] = {
        // struct { char b; int i[4]; } with 4-byte alignment
        {R"(local s = struct.pack("<!4 biiii", 1, 2, 3, 4, 5)
            return #s, struct.size("<!4 biiii"), s == "\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0\5\0\0\0",
                   struct.unpack("<!4 biiii", s))",
         {"20", "20", "true", "1", "2", "3", "4", "5", "21"}},
        // a string with its length in its first byte; the length is not returned
        {R"(local s = "hello"
            local x = struct.pack("Bc0", #s, s)
            return x == "\5hello", struct.unpack("Bc0", x))",
         {"true", "hello", "7"}},
        {R"(return struct.unpack("Bc0", "\3alo"))", {"alo", "5"}},
        // a string in a fixed-width field of 10 characters padded with blanks
        {R"(return struct.pack("c10", "hello" .. string.rep(" ", 10)))", {"hello     "}},
        // alignment counts from the start of the data, not from where reading starts
        {R"(return struct.unpack("!8d", struct.pack("!8 xd", 12), 3))", {"12", "17"}},
        {R"(local s = struct.pack("<i32", -1)
            return s == string.rep("\255", 32), struct.unpack("<i32", s))",
         {"true", "-1", "33"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.chunk), c.results) << c.chunk;
}

// Packs the values, unpacks them back, at the start and after a prefix (as
// long as the strictest alignment, since alignment counts from the start of
// the data), and checks the next position and that a fixed format's size is
// what was packed. `back` lists the values unpacked when they are not those
// packed: a "c0" string takes the place of its length.
constexpr const char* kRoundTrip = R"lua(
function roundtrip(fmt, back, ...)
    local values = back or {...}
    local n = back and #back or select('#', ...)
    local packed = struct.pack(fmt, ...)
    local fixed, size = pcall(struct.size, fmt)
    if fixed and size ~= #packed then return "size " .. size .. ", packed " .. #packed end
    for _, prefix in ipairs({"", "prefix.."}) do
        local r = {struct.unpack(fmt, prefix .. packed, #prefix + 1)}
        if #r ~= n + 1 then return #r .. " results after '" .. prefix .. "'" end
        for k = 1, n do
            if r[k] ~= values[k] then
                return string.format("value %d: %s, packed %s", k, tostring(r[k]), tostring(values[k]))
            end
        end
        if r[n + 1] ~= #prefix + #packed + 1 then return "next position " .. r[n + 1] end
    end
    return "ok"
end
)lua";

TEST_F(StructLibraryTest, ValuesComeBackInEveryByteOrder) {
    const struct {
        const char* format;
        const char* values;
        const char* back = nullptr;
    } cases[] = {
        {"b b b", "-128, 127, 0"},
        {"B B", "0, 255"},
        {"h h", "-32768, 32767"},
        {"H", "65535"},
        {"i i", "-2^31, 2^31 - 1"},
        {"I", "2^32 - 1"},
        {"l l", "-2^53, 2^53"},
        {"L", "2^63"},
        {"T", "2^40 + 1"},
        {"i1 i1", "-128, 127"},
        {"I1", "255"},
        {"i2 i2", "-2^15, 2^15 - 1"},
        {"I2", "2^16 - 1"},
        {"i3 i3", "-2^23, 2^23 - 1"},
        {"I3", "2^24 - 1"},
        {"i4 i4", "-2^31, 2^31 - 1"},
        {"I4", "2^32 - 1"},
        {"i5 i5", "-2^39, 2^39 - 1"},
        {"I5", "2^40 - 1"},
        {"i6 i6", "-2^47, 2^47 - 1"},
        {"I6", "2^48 - 1"},
        {"i7 i7", "-2^55, 2^53 + 2"},
        {"I7", "2^56 - 2^4"},
        {"i8 i8", "-2^63, 2^63 - 2^10"},
        {"I8", "2^64 - 2^11"},
        {"i9 i9", "-2^71, 2^53 + 2"},
        {"I12", "2^96 - 2^44"},
        {"i16 i16 i16", "-1, -2^127, 2^126 + 2^80"},
        {"i32 i32 i32", "-2^255, 2^254 + 2^220, -12"},
        {"I32 I32", "2^256 - 2^210, 7"},
        {"f f f f", "1.5, -0.25, 2^100, 2^-126"},
        {"d d d", "0.1, -1e300, 2^-1074"},
        {"x b x", "7"},
        {"s s", "'hello', ''"},
        {"c5", "'ab\\0de'"},
        {"Bc0", "3, 'abc'", "'abc'"},
        {"h c0 b", "0, '', 1", "'', 1"},
        {"I4 c0 b", "10000, string.rep('ab', 5000), 7", "string.rep('ab', 5000), 7"},
        {"B c0 i16 c0", "1, 'a', 2, 'bc'", "'a', 'bc'"},
        {"!4 b i4 b h", "1, -2, 3, 4"},
        {"!8 b d b l", "1, 0.5, 2, -3"},
        {"! b T", "1, 2"},
        {"!2 b I4 c1 h", "1, 2, 'c', 3"},
        {"!4 s b i", "'odd', 1, 2"},
    };
    Run(kRoundTrip);
    for (const auto& c : cases) {
        for (const char* order : {"<", ">", "="}) {
            const std::string format = order + std::string(c.format);
            const std::string back = c.back ? "{" + std::string(c.back) + "}" : "nil";
            EXPECT_EQ(Run("return roundtrip('" + format + "', " + back + ", " + c.values + ")"), Results{"ok"})
                << format << " with " << c.values;
        }
    }
}

TEST_F(StructLibraryTest, PackWritesTheseBytes) {
    const struct {
        const char* arguments;
        std::string bytes;
    } cases[] = {
        {"'>I2', 258", "\1\2"s},
        {"'<I2', 258", "\2\1"s},
        {"'>I3', 0x123456", "\x12\x34\x56"s},
        {"'<I2', 65537", "\1\0"s},
        {"'>B', -1", "\xff"s},
        {"'<i4', -2", "\xfe\xff\xff\xff"s},
        {"'<I8', -1", "\xff\xff\xff\xff\xff\xff\xff\xff"s},
        {"'>i8', -2^63", "\x80\0\0\0\0\0\0\0"s},
        {"'<I8', 2^64 + 2^12", "\0\x10\0\0\0\0\0\0"s},
        {"'>I9', 2^64 + 2^12", "\1\0\0\0\0\0\0\x10\0"s},
        {"'<i10', -2", "\xfe\xff\xff\xff\xff\xff\xff\xff\xff\xff"s},
        {"'>I10', -1", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"s},
        {"'<I9', 2^72 + 2^20", "\0\0\x10\0\0\0\0\0\0"s},
        {"'<i2', 1.9", "\1\0"s},
        {"'<i2', -1.9", "\xff\xff"s},
        {"'>d', 1", "\x3f\xf0\0\0\0\0\0\0"s},
        {"'<f', -2", "\0\0\0\xc0"s},
        {"' < h ', 1", "\1\0"s},
        {"'<b x b', 1, 2", "\1\0\2"s},
        {"'<b i4', 1, 2", "\1\2\0\0\0"s},
        {"'<!4 b i4', 1, 2", "\1\0\0\0\2\0\0\0"s},
        {"'<!4 b h', 1, 2", "\1\0\2\0"s},
        {"'<!2 b i4', 1, 2", "\1\0\2\0\0\0"s},
        {"'<!4 b c1 i4', 1, 'z', 2", "\1z\0\0\2\0\0\0"s},
        {"'s', 'ab'", "ab\0"s},
        {"'c3', 'abcdef'", "abc"s},
        {"'c', 'xyz'", "x"s},
        {"'c0', 'abcdef'", "abcdef"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run("return struct.pack(" + std::string(c.arguments) + ")"), Results{c.bytes}) << c.arguments;
    }
}

TEST_F(StructLibraryTest, UnpackReadsTheseValues) {
    const struct {
        const char* arguments;
        Results values;
    } cases[] = {
        {R"('<i2', '\255\255')", {"-1", "3"}},
        {R"('<I2', '\255\255')", {"65535", "3"}},
        {R"('>i3', '\128\0\0')", {"-8388608", "4"}},
        {R"('>h', '\1\2\3', 2)", {"515", "4"}},
        {R"('<!4 b i4', '\1\9\9\9\2\0\0\0')", {"1", "2", "9"}},
        {R"('b x b', '\1\2\3')", {"1", "3", "4"}},
        {R"('s b', 'ab\0\5')", {"ab", "5", "5"}},
        {R"('Bc0', '\3abcd')", {"abc", "5"}},
        {R"('B c0 B c0', '\1a\2bc')", {"a", "bc", "6"}},
        {R"('<b h c0 b', '\7\3\0xyz\9')", {"7", "xyz", "9", "8"}},
        {R"('<!4 i4', 'xx\0\0\5\0\0\0', 2)", {"5", "9"}},
        {R"('<!2 h s', 'a\0\1\0z\0', 2)", {"1", "z", "7"}},
        {R"('>i9', '\255\255\255\255\255\255\255\255\254')", {"-2", "10"}},
        {R"('<I16', '\1' .. string.rep('\0', 15))", {"1", "17"}},
        {R"('c2 c', 'abc')", {"ab", "c", "4"}},
        {R"('', 'abc', 4)", {"4"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run("return struct.unpack(" + std::string(c.arguments) + ")"), c.values) << c.arguments;
    }
    EXPECT_EQ(Run(R"(return struct.unpack('<I8', '\255\255\255\255\255\255\255\255') == 2^64)"), Results{"true"})
        << "beyond 2^53 the nearest double";
}

TEST_F(StructLibraryTest, SizeCountsPaddingFromTheStart) {
    const struct {
        const char* format;
        const char* size;
    } cases[] = {
        {"", "0"},       {"<>= ", "0"},       {"b", "1"},          {"h", "2"},
        {"i", "4"},      {"l", "8"},          {"T", "8"},          {"f", "4"},
        {"d", "8"},      {"i3", "3"},         {"c10", "10"},       {"c", "1"},
        {"bxb", "3"},    {"b i4", "5"},       {"!4 b i4", "8"},    {"!4 b d", "12"},
        {"!8 b d", "16"}, {"! b d", "16"},    {"!2 b i4 b", "7"},  {"!4 i4 b", "5"},
        {"!8 b h b i b l", "24"},
        {"i32", "32"},    {"!8 b I16", "24"},  {"!4 b i9", "13"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run("return struct.size('" + std::string(c.format) + "')"), Results{c.size}) << c.format;
    }
}

TEST_F(StructLibraryTest, WrongFormatsAndDataRaiseErrors) {
    const struct {
        const char* chunk;
        const char* message;
    } cases[] = {
        {"struct.pack('y', 1)", "invalid format option 'y'"},
        {"struct.size('i33')", "integer size 33 is out of limits [1,32]"},
        {"struct.size('I0')", "integer size 0 is out of limits [1,32]"},
        {"struct.size('c99999999999')", "size in format is too large"},
        {"struct.size('!3 i4')", "alignment 3 is not a power of 2"},
        {"struct.size('!4 i3')", "alignment 3 is not a power of 2"},
        {"struct.size('!16 i12')", "alignment 12 is not a power of 2"},
        {"struct.size('!0 b')", "alignment 0 is not a power of 2"},
        {"struct.size('b s')", "options 's' and 'c0' have no fixed size"},
        {"struct.size('b c0')", "options 's' and 'c0' have no fixed size"},
        {"struct.unpack('i4', 'abc')", "bad argument #2 to 'unpack' (data string too short)"},
        {"struct.unpack('b', '')", "data string too short"},
        {R"(struct.unpack('!4 b i4', '\1\0\0\0\2'))", "data string too short"},
        {R"(struct.unpack('B c0', '\5abc'))", "data string too short"},
        {R"(struct.unpack('!4 i4', 'xx\5\0\0\0', 2))", "data string too short"},
        {R"(struct.unpack('B c0 c0', '\1ab'))", "'c0' needs a length unpacked just before it"},
        {"struct.unpack('b', 'abc', 0)", "bad argument #3 to 'unpack' (initial position out of string)"},
        {"struct.unpack('b', 'abc', 5)", "initial position out of string"},
        {"struct.unpack('s', 'abc')", "unfinished string in data"},
        {"struct.unpack('c0', 'abc', 1)", "'c0' needs a length unpacked just before it"},
        {R"(struct.unpack('b c0', '\255abc'))", "'c0' needs a length unpacked just before it"},
        {R"(struct.unpack('s c0', 'ab\0cd'))", "'c0' needs a length unpacked just before it"},
        {"struct.unpack('b')", "bad argument #2 to 'unpack' (string expected, got no value)"},
        {"struct.pack('i', 'x')", "bad argument #2 to 'pack' (number expected, got string)"},
        {"struct.pack('b i', 1)", "bad argument #3 to 'pack' (missing value to pack)"},
        {"struct.pack('c0 c0', string.rep('1', 10000))", "bad argument #3 to 'pack' (missing value to pack)"},
        {"struct.pack('i', 1/0)", "number has no integer representation"},
        {"struct.pack('I', 0/0)", "number has no integer representation"},
        {R"(struct.pack('s', 'a\0b'))", "string contains zeros"},
        {"struct.pack('c4', 'abc')", "string is shorter than the 'c' size"},
    };
    for (const auto& c : cases) EXPECT_THAT(ErrorOf(c.chunk), HasSubstr(c.message)) << c.chunk;
}

}  // namespace
}  // namespace host::platform
