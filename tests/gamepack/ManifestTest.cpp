/*
 * Checks the manifest that gamepack prints or writes for a content folder, one line of name, MD5
 * digest and size per file. The tests build a folder, run the program on it and compare its output
 * with lines made by a local helper. They also cover signing with a generated key pair, symbolic
 * links, and the entries and output paths that end the run with status 1.
 */
#include "support/TestSupport.h"
#include "support/ChildProcess.h"
#include "platform/base/Strings.h"
#include "platform/crypto/Ed25519.h"
#include "util/Util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;
using test::GamepackProcess;

// Builds the expected row: an empty file named empty.ab gives
// "empty.ab|d41d8cd98f00b204e9800998ecf8427e|0" and a line feed.
std::string Line(const std::string& name, const std::string& bytes) {
    return name + "|" + Util::MD5(bytes) + "|" + std::to_string(bytes.size()) + "\n";
}

// Binary mode keeps the bytes exact for comparing and verifying. A file that can't be opened reads
// as an empty string.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GamepackManifest : public ::testing::Test {
protected:
    std::string content() const { return dir.path() + "/content"; }

    test::TempDir dir;
};

// The table's own order is what is asserted. '-' is 0x2d and '/' is 0x2f, so a-b.ab precedes
// a/x.txt. Compared as signed, 0xc3 would be -61 and its name would come first instead of last.
TEST_F(GamepackManifest, ListsEveryFileByteOrderedWithDigestAndSize) {
    // In manifest order: bytes compare as unsigned, '-' before '/', and the
    // manifests are left out only at the top.
    const std::vector<std::pair<std::string, std::string>> listed = {
        {"B.ab", "upper case first"},
        {"a-b.ab", "before the folder a"},
        {"a/version.txt", "a file like any other below the top"},
        {"a/x.txt", "text\r\n"},
        {"a/y/z.ab", std::string("\0\1\2\xff", 4)},
        {"b.ab", "bundle"},
        {"empty.ab", ""},
        {"\xc3\xa9t\xc3\xa9.ab", "above 127 last"},
    };
    std::string expected;
    for (const auto& [name, bytes] : listed) {
        dir.Write("content/" + name, bytes);
        expected += Line(name, bytes);
    }
    // These two never enter expected, while a/version.txt does, so leaving out by name must stop
    // at the top folder.
    dir.Write("content/version.txt", "old manifest");
    dir.Write("content/xversion.txt", "old manifest");

    const auto result = GamepackProcess::Run({"manifest", content()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
    // A literal digest pins the format independently of Util::MD5, which the program might share
    // with the helper.
    EXPECT_NE(result.out.find("empty.ab|d41d8cd98f00b204e9800998ecf8427e|0\n"), std::string::npos);
}

TEST_F(GamepackManifest, WritesTheFileAndLeavesItOut) {
    dir.Write("content/a.ab", "a");
    dir.Write("content/sub/b.txt", "b");
    // Taken before list.txt exists, this output is the reference for both written runs.
    const auto printed = GamepackProcess::Run({"manifest", content()});
    ASSERT_EQ(printed.status, 0);

    for (int run = 0; run < 2; ++run) {  // the second run finds the first one's file in the folder
        // The output sits inside the folder being listed, so a run that didn't skip it would add a
        // list.txt row the second time.
        const auto written = GamepackProcess::Run({"manifest", content(), "-o", content() + "/list.txt"});
        EXPECT_EQ(written.status, 0);
        EXPECT_EQ(written.out, "");
        EXPECT_EQ(Contents(content() + "/list.txt"), printed.out);
    }
    EXPECT_EQ(printed.out, Line("a.ab", "a") + Line("sub/b.txt", "b"));
}

TEST_F(GamepackManifest, SignsWithAKeyFromKeygenThatOnlyItsOwnerReads) {
    dir.Write("content/a.ab", "a");
    const std::string keys = dir.path() + "/publisher";
    const auto made = GamepackProcess::Run({"keygen", keys});
    ASSERT_EQ(made.status, 0) << made.err;
    // Read before the second keygen below. Had that run replaced the pair, signatures from the new
    // key would fail against this one.
    const auto publicKey = platform::FromHex(platform::TrimBlanks(Contents(keys + ".pub")));
    ASSERT_TRUE(publicKey && publicKey->size() == 32);
    EXPECT_EQ(made.out, Contents(keys + ".pub")) << "the public key is printed for the build setting";
    // The mask covers the special bits too, so the mode must be exactly 0600.
    EXPECT_EQ(fs::status(keys + ".key").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(GamepackProcess::Run({"keygen", keys}).status, 2) << "a key pair is never overwritten";

    const std::string manifest = content() + "/version.txt";
    for (int run = 0; run < 2; ++run) {  // the second run finds the first one's files in the folder
        const auto signedRun = GamepackProcess::Run({"manifest", content(), "-o", manifest, "--sign-key", keys + ".key"});
        ASSERT_EQ(signedRun.status, 0) << signedRun.err;
        // Neither version.txt nor version.txt.sig may show up as a row, even once both exist.
        EXPECT_EQ(Contents(manifest), Line("a.ab", "a"));
        const auto signature = platform::FromHex(platform::TrimBlanks(Contents(manifest + ".sig")));
        ASSERT_TRUE(signature);
        // The signature covers the manifest's exact bytes, final line feed included.
        EXPECT_TRUE(platform::Ed25519::Verify(*publicKey, Contents(manifest), *signature));
    }
}

TEST_F(GamepackManifest, FollowsSymbolicLinksToFilesInside) {
    dir.Write("content/real/a.ab", "the bytes");
    // The target is relative to the link's own folder, so it resolves to content/real/a.ab. The
    // link is listed under its own name with the target's bytes.
    fs::create_symlink("real/a.ab", content() + "/alias.ab");

    const auto result = GamepackProcess::Run({"manifest", content()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Line("alias.ab", "the bytes") + Line("real/a.ab", "the bytes"));
}

TEST_F(GamepackManifest, RefusesWhatTheHostCouldNotCarry) {
    struct Case {
        const char* what;
        std::function<void(const test::TempDir&)> make;
    };
    // The outside target exists, so that case isn't merely a dangling link. A '|' or line feed in
    // a name would break the row format.
    const Case cases[] = {
        {"a link out of the folder",
         [](const test::TempDir& d) {
             d.Write("secret.txt", "outside");
             fs::create_symlink("../secret.txt", d.path() + "/content/secret.txt");
         }},
        {"a link to a folder", [](const test::TempDir& d) { fs::create_symlink(".", d.path() + "/content/loop"); }},
        {"a field separator", [](const test::TempDir& d) { d.Write("content/a|b.ab", "x"); }},
        {"a line feed", [](const test::TempDir& d) { d.Write("content/a\nb.ab", "x"); }},
        {"a carriage return", [](const test::TempDir& d) { d.Write("content/ab.ab\r", "x"); }},
        {"a backslash", [](const test::TempDir& d) { d.Write("content/a\\b.ab", "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps one bad entry from causing the next refusal.
        test::TempDir d;
        d.Write("content/fine.ab", "fine");
        c.make(d);
        const auto result = GamepackProcess::Run({"manifest", d.path() + "/content"});
        // Status 1, not 2: the arguments are fine and the content is at fault. The valid fine.ab
        // must not be printed either.
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.OneReason()) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(GamepackManifest, ReportsAnOutputItCannotWrite) {
    dir.Write("content/a.ab", "a");
    const auto result = GamepackProcess::Run({"manifest", content(), "-o", dir.path() + "/no/such/folder/version.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.OneReason()) << result.err;
    EXPECT_NE(result.err.find("/no/such/folder/version.txt"), std::string::npos);
}

}  // namespace
}  // namespace host
