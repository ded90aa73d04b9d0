#include "platform/io/PackageReader.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace host::platform {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

const std::string kSetting = "<setting version=\"1.0.0\"/>";

std::string Binary() {
    std::string bytes((1 << 20) + 7, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 256);
    return bytes;
}

// A package "pkg" with a secret file beside it.
std::string MakePackage(const test::TempDir& dir) {
    dir.Write("secret.txt", "outside");
    dir.Write("pkg/Setting.xml", kSetting);
    dir.Write("pkg/empty.txt", "");
    dir.Write("pkg/ab/data.bin", Binary());
    return dir.path() + "/pkg";
}

class PackageReaderTest : public testing::Test {
protected:
    void ExpectLeaves(const std::string& path) const {
        SCOPED_TRACE(path);
        const auto error = ThrowsMessage<PackageError>(StrEq("path leaves the package: " + path));
        EXPECT_THAT([&] { (void)reader.ReadFile(path); }, error);
        EXPECT_THAT([&] { (void)reader.Exists(path); }, error);
        EXPECT_THAT([&] { (void)reader.FullPath(path); }, error);
    }

    test::TempDir dir;
    std::string root = MakePackage(dir);
    PackageReader reader{root};
};

TEST_F(PackageReaderTest, ReadsWholeFilesAsBytes) {
    const struct {
        std::string path;
        std::string bytes;
    } cases[] = {
        {"Setting.xml", kSetting},
        {"empty.txt", ""},
        {"ab/data.bin", Binary()},
        {"./ab//data.bin", Binary()},
        {"ab/../Setting.xml", kSetting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(reader.ReadFile(c.path), c.bytes);
    }
}

TEST_F(PackageReaderTest, ExistsOnlyForFiles) {
    EXPECT_TRUE(reader.Exists("Setting.xml"));
    EXPECT_TRUE(reader.Exists("ab/data.bin"));
    EXPECT_FALSE(reader.Exists("ab"));
    EXPECT_FALSE(reader.Exists(""));
    EXPECT_FALSE(reader.Exists("missing.txt"));
}

TEST_F(PackageReaderTest, FullPathJoinsTheRoot) {
    EXPECT_EQ(reader.Root(), root);
    EXPECT_EQ(reader.FullPath("ab/data.bin"), root + "/ab/data.bin");
    EXPECT_EQ(reader.FullPath("./ab//data.bin"), root + "/ab/data.bin");
    EXPECT_EQ(reader.FullPath("missing.txt"), root + "/missing.txt");
}

TEST_F(PackageReaderTest, MissingFilesAreReported) {
    for (const std::string path : {"missing.txt", "ab/missing/data.bin", "ab", ""}) {
        SCOPED_TRACE(path);
        EXPECT_THAT([&] { (void)reader.ReadFile(path); },
                    ThrowsMessage<PackageError>(StrEq("package file not found: " + path)));
    }
}

TEST_F(PackageReaderTest, PathsThatLeaveThePackageAreRefused) {
    const std::string paths[] = {
        "/etc/passwd",
        root + "/Setting.xml",  // absolute, even though it points inside
        "..",
        "../secret.txt",
        "./../secret.txt",
        "ab/../../secret.txt",
        "ab/../..",
        "../pkg/Setting.xml",
        "ab/../missing/../../secret.txt",
    };
    for (const auto& path : paths) ExpectLeaves(path);
}

TEST_F(PackageReaderTest, SymbolicLinksMayOnlyPointInside) {
    std::filesystem::create_symlink("../secret.txt", root + "/out.txt");
    std::filesystem::create_directory_symlink(dir.path(), root + "/outdir");
    std::filesystem::create_symlink("../Setting.xml", root + "/ab/up.xml");
    std::filesystem::create_symlink("Setting.xml", root + "/alias.xml");

    ExpectLeaves("out.txt");
    ExpectLeaves("outdir/secret.txt");
    ExpectLeaves("outdir/missing.txt");
    EXPECT_EQ(reader.ReadFile("ab/up.xml"), kSetting);
    EXPECT_EQ(reader.ReadFile("alias.xml"), kSetting);
}

TEST_F(PackageReaderTest, RootMayBeALink) {
    const std::string link = dir.path() + "/current";
    std::filesystem::create_directory_symlink(root, link);
    const PackageReader linked(link);
    EXPECT_EQ(linked.ReadFile("Setting.xml"), kSetting);
    EXPECT_EQ(linked.FullPath("Setting.xml"), link + "/Setting.xml");
}

}  // namespace
}  // namespace host::platform
