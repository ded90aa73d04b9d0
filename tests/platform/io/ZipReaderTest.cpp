#include "platform/io/ZipReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/ZipMaker.h"

namespace host::platform {
namespace {

using test::ZipMaker;
using testing::HasSubstr;
using Method = ZipMaker::Method;

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

const std::vector<ZipMaker::Item> kItems = {
    {"stored.txt", "plain text, stored", Method::Store},
    {"dir/", "", Method::Store},
    {"dir/deflated.bin", Pattern(300000)},
    {"win\\path\\name.bin", "backslashes stay as they are", Method::Store},
    {"empty.bin", "", Method::Store},
    {"deflated-empty.bin", ""},
    {"last.txt", "the end"},
};

// Offsets of the local headers, found by their signature (no item holds it).
std::vector<std::uint64_t> LocalHeaders(const std::string& archive) {
    std::vector<std::uint64_t> offsets;
    for (auto at = archive.find("PK\x03\x04"); at != std::string::npos; at = archive.find("PK\x03\x04", at + 1))
        offsets.push_back(at);
    return offsets;
}

std::string ReadAll(ZipReader& reader, std::size_t chunk) {
    std::string bytes;
    std::string buffer(chunk, '\0');
    while (const std::size_t count = reader.Read(buffer)) bytes.append(buffer, 0, count);
    return bytes;
}

enum class Source { File, Memory };

class ZipReaderTest : public testing::TestWithParam<Source> {
protected:
    ZipReader Open(const std::string& archive) const {
        if (GetParam() == Source::Memory) return ZipReader::OpenBytes(archive);
        return ZipReader::OpenFile(dir.Write("archive.zip", archive));
    }

    test::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Sources, ZipReaderTest, testing::Values(Source::File, Source::Memory),
                         [](const auto& info) { return info.param == Source::File ? "File" : "Memory"; });

TEST_P(ZipReaderTest, EntriesInArchiveOrderWithNamesAndSizes) {
    auto reader = Open(ZipMaker::Make(kItems));
    for (const auto& item : kItems) {
        SCOPED_TRACE(item.name);
        ASSERT_TRUE(reader.Next());
        EXPECT_EQ(reader.Entry().name, item.name);
        EXPECT_EQ(reader.Entry().size, item.bytes.size());
        if (item.method == Method::Store) {
            EXPECT_EQ(reader.Entry().compressedSize, item.bytes.size());
        }
        EXPECT_EQ(ReadAll(reader, 4096), item.bytes);
    }
    EXPECT_FALSE(reader.Next());
    EXPECT_FALSE(reader.Next());
}

TEST_P(ZipReaderTest, CompressedSizesOfDeflatedAndEmptyEntries) {
    auto reader = Open(ZipMaker::Make(kItems));
    std::vector<std::uint64_t> compressed;
    while (reader.Next()) compressed.push_back(reader.Entry().compressedSize);
    EXPECT_EQ(compressed[1], 0u) << "folder";
    EXPECT_GT(compressed[2], 0u);
    EXPECT_LT(compressed[2], 300000u / 10) << "deflated";
    EXPECT_EQ(compressed[4], 0u) << "empty file, stored";
    EXPECT_GT(compressed[5], 0u) << "empty file, deflated";
}

TEST_P(ZipReaderTest, ReadsInChunksOfAnySize) {
    const auto archive = ZipMaker::Make(kItems);
    for (std::size_t chunk : {1u, 7u, 2048u, 1u << 20}) {
        SCOPED_TRACE(chunk);
        auto reader = Open(archive);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(reader.Next());
        EXPECT_EQ(ReadAll(reader, chunk), kItems[2].bytes);
        EXPECT_EQ(reader.Read(std::span<char>()), 0u);
    }
}

TEST_P(ZipReaderTest, EntriesCanBeLeftUnread) {
    auto reader = Open(ZipMaker::Make(kItems));
    ASSERT_TRUE(reader.Next());
    ASSERT_TRUE(reader.Next());
    ASSERT_TRUE(reader.Next());
    std::string some(10, '\0');
    EXPECT_EQ(reader.Read(some), 10u);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(ReadAll(reader, 64), kItems[3].bytes);
}

TEST_P(ZipReaderTest, PositionIsTheNextLocalHeaderAndReachesTheLengthOnlyAtTheLastEntry) {
    const auto archive = ZipMaker::Make(kItems);
    const auto headers = LocalHeaders(archive);
    ASSERT_EQ(headers.size(), kItems.size());
    auto reader = Open(archive);
    EXPECT_EQ(reader.Length(), archive.size());
    EXPECT_EQ(reader.Position(), 0u);
    for (std::size_t i = 0; i < kItems.size(); ++i) {
        ASSERT_TRUE(reader.Next());
        const std::uint64_t expected = i + 1 < headers.size() ? headers[i + 1] : archive.size();
        EXPECT_EQ(reader.Position(), expected) << i;
        (void)ReadAll(reader, 4096);
        EXPECT_EQ(reader.Position(), expected) << "reading does not move it";
    }
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.Position(), reader.Length());
}

TEST_P(ZipReaderTest, ArchiveCommentsDoNotHideTheDirectory) {
    // The comment begins with an end-record signature of its own and is long
    // enough to be mistaken for a whole record.
    auto archive = ZipMaker::Make(kItems, std::string(40, 'x'));
    archive.replace(archive.size() - 40, 4, "PK\x05\x06");
    auto reader = Open(archive);
    int entries = 0;
    while (reader.Next()) ++entries;
    EXPECT_EQ(entries, static_cast<int>(kItems.size()));
}

TEST_P(ZipReaderTest, AnEmptyArchiveHasNoEntries) {
    const std::string archive = "PK\x05\x06" + std::string(18, '\0');  // the end record alone
    auto reader = Open(archive);
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.Length(), archive.size());
}

TEST_P(ZipReaderTest, BrokenArchivesThrowOnOpen) {
    const auto archive = ZipMaker::Make(kItems);
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"not a zip", "just some text that is long enough to have a tail", "Not a zip archive"},
        {"empty", "", "Not a zip archive"},
        {"truncated", archive.substr(0, archive.size() / 2), "Not a zip archive"},
        {"central directory cut short", archive.substr(0, archive.size() - 30), "Not a zip archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            auto reader = Open(c.bytes);
            ADD_FAILURE() << "opened";
        } catch (const ZipError& e) {
            EXPECT_THAT(e.what(), HasSubstr("cannot open zip archive"));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST_P(ZipReaderTest, DamagedDataThrowsWhenRead) {
    const std::string stored = "stored data whose CRC will not match";
    const auto archive = ZipMaker::Make({{"first.bin", stored, Method::Store}, {"second.bin", Pattern(100000)}});
    const struct {
        const char* what;
        std::size_t at;
        const char* message;
    } cases[] = {
        {"stored", archive.find(stored) + 3, "CRC error"},
        {"deflated", LocalHeaders(archive)[1] + 30 + 10 + 20, "second.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto damaged = archive;
        damaged[c.at] = static_cast<char>(damaged[c.at] ^ 0x55);
        auto reader = Open(damaged);
        try {
            while (reader.Next()) (void)ReadAll(reader, 4096);
            ADD_FAILURE() << "read";
        } catch (const ZipError& e) {
            EXPECT_THAT(e.what(), HasSubstr("cannot read"));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST(ZipReader, MissingFileThrows) {
    EXPECT_THAT([] { (void)ZipReader::OpenFile("/nonexistent/ab.zip"); },
                testing::ThrowsMessage<ZipError>(HasSubstr("cannot open zip archive /nonexistent/ab.zip")));
}

TEST(ZipReader, ManyEntriesUseTheZip64EndRecord) {
    std::vector<ZipMaker::Item> items;
    for (int i = 0; i < 0x10000 + 5; ++i) items.push_back({std::to_string(i), "", Method::Store});
    const auto archive = ZipMaker::Make(items);
    ASSERT_NE(archive.find("PK\x06\x06"), std::string::npos) << "zip64 end record";
    auto reader = ZipReader::OpenBytes(archive);
    std::uint64_t entries = 0;
    std::uint64_t last = 0;
    while (reader.Next()) {
        ++entries;
        ASSERT_GE(reader.Position(), last);
        last = reader.Position();
    }
    EXPECT_EQ(entries, items.size());
    EXPECT_EQ(last, archive.size());
}

// The archive with the second entry's local header offset moved into a zip64
// extended information field, as writers do past 4 GiB.
std::string WithZip64Offset(std::string archive) {
    const auto little = [](std::uint64_t value, int size) {
        std::string bytes;
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
        return bytes;
    };
    const auto number = [&](std::size_t at, int size) {
        std::uint64_t value = 0;
        for (int i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(archive[at + i]);
        return value;
    };
    const auto header = archive.find("PK\x01\x02", archive.find("PK\x01\x02") + 1);
    const auto extraAt = header + 46 + number(header + 28, 2);
    const auto field = "\x01" + std::string(1, '\0') + little(8, 2) + little(number(header + 42, 4), 8);
    archive.insert(extraAt + number(header + 30, 2), field);
    archive.replace(header + 30, 2, little(number(header + 30, 2) + field.size(), 2));
    archive.replace(header + 42, 4, little(0xFFFFFFFF, 4));
    const auto end = archive.rfind("PK\x05\x06");
    archive.replace(end + 12, 4, little(number(end + 12, 4) + field.size(), 4));
    return archive;
}

TEST(ZipReader, OffsetsFromZip64ExtendedInformation) {
    const auto plain = ZipMaker::Make({{"a.txt", "first", Method::Store}, {"b.txt", "second", Method::Store},
                                       {"c.txt", "third", Method::Store}});
    const auto headers = LocalHeaders(plain);
    const auto archive = WithZip64Offset(plain);
    auto reader = ZipReader::OpenBytes(archive);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Position(), headers[1]);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Position(), headers[2]);
    EXPECT_EQ(ReadAll(reader, 64), "second");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Position(), archive.size());
}

}  // namespace
}  // namespace host::platform
