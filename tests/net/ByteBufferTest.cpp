/*
 * Fixes the byte layout of ByteBuffer and the byte swapping of Converter. A buffer works in one
 * direction: built empty it is written and handed out by ToBytes, built from bytes it is read from
 * front to back. Integers and string lengths are little-endian, floats and doubles big-endian, so
 * a change to either order breaks these tests. Misuse and short input must throw.
 */
#include "net/ByteBuffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "net/Converter.h"
#include "support/TcpPeer.h"

namespace host {
namespace {

using test::Hex;

// Each encoding: what it writes, and that a reader gives the value back.
TEST(ByteBufferTest, EncodingsAndTheirReadsMatch) {
    // Negative numbers are in two's complement, lowest byte first, so -2 is fe ff ff ff. A string
    // starts with a two-byte count of bytes, not characters: the single character c3 a9 has the
    // count 2. WriteBytes and WriteBuffer add no count, so their reads take whatever is left.
    const struct {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        std::string bytes;
        std::function<bool(ByteBuffer&)> readsBack;
    } cases[] = {
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xfe); }, Hex("fe"),
         [](ByteBuffer& b) { return b.ReadByte() == 0xfe; }},
        {"int 1", [](ByteBuffer& b) { b.WriteInt(1); }, Hex("01 00 00 00"),
         [](ByteBuffer& b) { return b.ReadInt() == 1; }},
        {"int -2", [](ByteBuffer& b) { b.WriteInt(-2); }, Hex("fe ff ff ff"),
         [](ByteBuffer& b) { return b.ReadInt() == -2; }},
        {"short 258", [](ByteBuffer& b) { b.WriteShort(258); }, Hex("02 01"),
         [](ByteBuffer& b) { return b.ReadShort() == 258; }},
        {"short 65535 reads back unsigned", [](ByteBuffer& b) { b.WriteShort(65535); }, Hex("ff ff"),
         [](ByteBuffer& b) { return b.ReadShort() == 65535; }},
        {"long", [](ByteBuffer& b) { b.WriteLong(-0x0102030405060708); }, Hex("f8 f8 f9 fa fb fc fd fe"),
         [](ByteBuffer& b) { return b.ReadLong() == -0x0102030405060708; }},
        {"float 1.0 is big-endian", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, Hex("3f 80 00 00"),
         [](ByteBuffer& b) { return b.ReadFloat() == 1.0f; }},
        {"float -0.5", [](ByteBuffer& b) { b.WriteFloat(-0.5f); }, Hex("bf 00 00 00"),
         [](ByteBuffer& b) { return b.ReadFloat() == -0.5f; }},
        {"double 1.0 is big-endian", [](ByteBuffer& b) { b.WriteDouble(1.0); }, Hex("3f f0 00 00 00 00 00 00"),
         [](ByteBuffer& b) { return b.ReadDouble() == 1.0; }},
        {"string ab", [](ByteBuffer& b) { b.WriteString("ab"); }, Hex("02 00 61 62"),
         [](ByteBuffer& b) { return b.ReadString() == "ab"; }},
        {"string of UTF-8 bytes", [](ByteBuffer& b) { b.WriteString("\xc3\xa9"); }, Hex("02 00 c3 a9"),
         [](ByteBuffer& b) { return b.ReadString() == "\xc3\xa9"; }},
        {"empty string", [](ByteBuffer& b) { b.WriteString(""); }, Hex("00 00"),
         [](ByteBuffer& b) { return b.ReadString().empty(); }},
        {"bytes have no length", [](ByteBuffer& b) { b.WriteBytes(Hex("00 01")); }, Hex("00 01"),
         [](ByteBuffer& b) { return b.ReadBytes() == Hex("00 01"); }},
        {"buffer has no length", [](ByteBuffer& b) { b.WriteBuffer("xyz"); }, "xyz",
         [](ByteBuffer& b) { return b.ReadBuffer() == "xyz"; }},
    };
    for (const auto& c : cases) {
        ByteBuffer writer;
        c.write(writer);
        EXPECT_EQ(writer.ToBytes(), c.bytes) << c.name;
        // Reads the bytes from the table, not the writer's output, so a mistake made alike in
        // writing and reading cannot cancel out.
        ByteBuffer reader(c.bytes);
        EXPECT_TRUE(c.readsBack(reader)) << c.name;
        // An empty rest shows that the read took exactly the bytes of its value.
        EXPECT_EQ(reader.ReadBytes(), "") << c.name << ": all read";
    }
}

TEST(ByteBufferTest, StringsOfUpTo65535BytesComeBackWhole) {
    // The largest length that fits the two-byte count, ff ff.
    const std::string longest(65535, 'x');
    ByteBuffer writer;
    writer.WriteString(longest);
    ByteBuffer reader(writer.ToBytes());
    EXPECT_EQ(reader.ReadString(), longest);
    // The count is kept modulo 65536.
    ByteBuffer wrapped;
    // 65537 modulo 65536 is 1, so the count reads 01 00 and the first y, 79 in hex, follows.
    wrapped.WriteString(std::string(65537, 'y'));
    EXPECT_EQ(wrapped.ToBytes().substr(0, 3), Hex("01 00 79"));
}

TEST(ByteBufferTest, ReadBytesGivesWhatRemains) {
    ByteBuffer whole(Hex("01 02 03 04 05 06 07 08 09 0a"));
    EXPECT_EQ(whole.ReadBytes().size(), 10u);
    ByteBuffer rest(Hex("01 02 03 04 05 06 07 08 09 0a"));
    // Takes the first four bytes, the lowest first, and leaves six for ReadBytes.
    EXPECT_EQ(rest.ReadInt(), 0x04030201);
    EXPECT_EQ(rest.ReadBytes(), Hex("05 06 07 08 09 0a"));
}

TEST(ByteBufferTest, MisuseThrowsInsteadOfReadingAnything) {
    ByteBuffer writer;
    // Reading from a writer is an error of use, hence logic_error, while a reader that runs short
    // throws out_of_range. The writer stays usable and is written to further down.
    EXPECT_THROW(writer.ReadByte(), std::logic_error);
    ByteBuffer reader(Hex("01 02 03"));
    EXPECT_THROW(reader.WriteByte(1), std::logic_error);
    // An int needs four bytes and three are there. The position must not move, so the short read
    // next still gets 01 02, which is 0x0201.
    EXPECT_THROW(reader.ReadInt(), std::out_of_range);
    EXPECT_EQ(reader.ReadShort(), 0x0201) << "a failed read takes nothing";
    // The count promises five bytes but one follows.
    ByteBuffer shortString(Hex("05 00 61"));
    EXPECT_THROW(shortString.ReadString(), std::out_of_range);
    writer.WriteInt(7);
    // After Close the buffer refuses both handing out its bytes and further writing.
    writer.Close();
    EXPECT_THROW(writer.ToBytes(), std::logic_error);
    EXPECT_THROW(writer.WriteInt(1), std::logic_error);
}

TEST(ByteBufferTest, ConverterReversesOnThisLittleEndianDevice) {
    // These values hold on a little-endian machine, where going to big-endian reverses the bytes
    // and going to little-endian changes nothing.
    EXPECT_EQ(Converter::GetBigEndian(std::uint16_t{0x0102}), 0x0201);
    EXPECT_EQ(Converter::GetBigEndian(std::int32_t{0x01020304}), 0x04030201);
    EXPECT_EQ(Converter::GetBigEndian(std::uint32_t{0x01020304}), 0x04030201u);
    EXPECT_EQ(Converter::GetBigEndian(std::int64_t{0x0102030405060708}), 0x0807060504030201);
    // Reversed bytes make no meaningful double to compare with, so the test swaps twice and
    // expects the original back.
    EXPECT_EQ(Converter::GetBigEndian(Converter::GetBigEndian(1.5)), 1.5);
    EXPECT_EQ(Converter::GetLittleEndian(std::int32_t{0x01020304}), 0x01020304);
    EXPECT_EQ(Converter::GetLittleEndian(std::uint16_t{0x0102}), 0x0102);
    EXPECT_EQ(Converter::GetLittleEndian(std::uint32_t{7}), 7u);
    EXPECT_EQ(Converter::GetLittleEndian(2.5), 2.5);
}

}  // namespace
}  // namespace host
