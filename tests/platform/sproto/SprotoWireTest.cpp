#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/sproto/SprotoWire.h"

namespace host::platform::sproto {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;

std::string Padded(std::string bytes) {
    bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
    return bytes;
}

// The format's worked examples of the 0-pack.
TEST(SprotoPack, GivesTheBytesOfTheDocumentedExamples) {
    const std::string words = "\x08\0\0\0\x03\0\x02\0\x19\0\0\0\xaa\x01\0\0"s;
    EXPECT_EQ(Pack(words), "\x51\x08\x03\x02\x31\x19\xaa\x01"s);
    EXPECT_EQ(Unpack("\x51\x08\x03\x02\x31\x19\xaa\x01"s), words);

    // 30 non-zero bytes: one run of four words, the last padded with two zeros.
    const std::string run(30, '\x8a');
    EXPECT_EQ(Pack(run), "\xff\x03"s + run + "\0\0"s);
    EXPECT_EQ(Unpack(Pack(run)), Padded(run));
}

TEST(SprotoPack, UnpackGivesBackThePaddedBytes) {
    const std::string full(8, '\x7f');
    const std::string cases[] = {
        "",
        "\x01"s,
        "\0\0\0\0\0\0\0\0"s,
        "abc\0\0def\0x"s,
        full + "\x01\0\0\0\0\0\0\0"s + full,                // a run ends at a sparse word
        full + "\x01\x02\x03\x04\x05\x06\0\0"s + full,      // a word of 6 keeps it going
        "\0\0\0\0\0\0\0\x01"s + full + full + "\x01\x02"s,  // starts sparse, ends short
        std::string(256 * 8, '\x05'),                       // the longest run
        std::string(257 * 8 + 3, '\xff'),                   // and one more, beyond
        std::string(3000, '\0') + std::string(2049, 'z'),
    };
    for (const auto& bytes : cases) {
        EXPECT_EQ(Unpack(Pack(bytes)), Padded(bytes)) << bytes.size() << " bytes";
    }
}

TEST(SprotoPack, RunsHoldAtMost256Words) {
    const std::string bytes(257 * 8, '\x05');
    EXPECT_EQ(Pack(bytes), "\xff\xff"s + std::string(256 * 8, '\x05') + "\xff\x00"s + std::string(8, '\x05'));
}

TEST(SprotoPack, UnpackRefusesTruncatedInput) {
    const std::string cases[] = {"\xff"s, "\xff\x00"s + std::string(7, 'a'), "\x03\x01"s, "\x80"s,
                                 "\x01\x01\xff\x01"s + std::string(15, 'b')};
    for (const auto& packed : cases) {
        EXPECT_THROW(Unpack(packed), SprotoError) << testing::PrintToString(packed);
    }
}

TEST(SprotoStruct, WritesEntriesSkipsAndDataInTagOrder) {
    StructWriter writer;
    writer.Small(0, 13);
    writer.Integer(2, 100000);
    writer.Integer(40000, -1);
    writer.Data(40001, "ab");
    const std::string bytes = writer.Finish();
    // Tag 1 is skipped by one odd entry; the 39997 tags up to 40000 take
    // two: 32768 and 7229.
    EXPECT_EQ(bytes.substr(0, 16), "\x07\0\x1c\0\x01\0\0\0\xff\xff\x79\x38\0\0\0\0"s);

    StructReader reader(bytes);
    WireField field;
    ASSERT_TRUE(reader.Next(field));
    EXPECT_EQ(field.tag, 0);
    EXPECT_EQ(ReadInteger(field), 13);
    ASSERT_TRUE(reader.Next(field));
    EXPECT_EQ(field.tag, 2);
    EXPECT_EQ(ReadInteger(field), 100000);
    ASSERT_TRUE(reader.Next(field));
    EXPECT_EQ(field.tag, 40000);
    EXPECT_EQ(ReadInteger(field), -1);
    ASSERT_TRUE(reader.Next(field));
    EXPECT_EQ(field.tag, 40001);
    EXPECT_EQ(field.data, "ab");
    EXPECT_FALSE(reader.Next(field));
    EXPECT_EQ(reader.Used(), bytes.size());
}

TEST(SprotoStruct, RefusesFieldsOutOfOrder) {
    StructWriter writer;
    writer.Small(3, 1);
    EXPECT_THROW(writer.Small(3, 1), SprotoError);
    EXPECT_THROW(writer.Small(2, 1), SprotoError);
}

TEST(SprotoStruct, ReaderChecksEveryLength) {
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", "no struct header"},
        {"\x02\0\0\0"s, "field entries past the end"},
        {"\x01\0\0\0\x03\0"s, "no length of a value"},
        {"\x01\0\0\0\x05\0\0\0abcd"s, "a value past the end"},
        {"\x01\0\0\0\xff\xff\xff\xff"s, "a value past the end"},
    };
    for (const auto& c : cases) {
        try {
            StructReader reader(c.bytes);
            WireField field;
            while (reader.Next(field)) {
            }
            ADD_FAILURE() << "no error for " << testing::PrintToString(c.bytes);
        } catch (const SprotoError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
}

}  // namespace
}  // namespace host::platform::sproto
