#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdio.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetManager.h"
#include "support/HostFixture.h"
#include "core/AppConst.h"
#include "support/ChildProcess.h"
#include "platform/bundle/BundleFile.h"
#include "platform/device/Device.h"
#include "script/LuaLoader.h"
#include "script/MixHelper.h"

namespace host {
namespace {

using platform::AssetKind;
using platform::BundleFile;
using test::GamepackProcess;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

const std::string kMain = "function main() print(\"main\") end\nprint(\"ran main.lua\")\n";
const std::string kModule = "local M = {}\n\nfunction M.fail() error(\"boom\") end\nreturn M\n";
const std::string kItem = "return {name = \"item\"}\n";
const char* const kFolders = "Lua64|2\nLua32|2\n";

// What a command writes to standard output and standard error together.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::array<char, 256> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

// Script sources in "scripts/", the folder table, and gamepack writing into
// the download cache, so that the host reads what gamepack made.
class GamepackScripts : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        Source("main.lua", kMain);
        Source("a/b/c.lua", kModule);
        Source("database/item.lua", kItem);
        temp->Write("folders.txt", kFolders);
    }
    void TearDown() override {
        MixHelper::nameMap.clear();
        HostFixture::TearDown();
    }

    void Source(const std::string& name, const std::string& text) const { temp->Write("scripts/" + name, text); }
    GamepackProcess::Result Run(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"scripts", temp->path() + "/scripts", "--folders",
                                         temp->path() + "/folders.txt", "-o", out()};
        args.insert(args.end(), extra.begin(), extra.end());
        return GamepackProcess::Run(args);
    }
    static std::string out() { return AppConst::CachePath(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The one text asset of a bundle written by gamepack.
    static std::optional<std::string> Asset(const std::string& bundle, const std::string& name) {
        auto file = BundleFile::Open(out() + bundle);
        if (!file) return std::nullopt;
        const auto* asset = file->Find(name, AssetKind::Text);
        if (!asset || file->Assets().size() != 1) return std::nullopt;
        return std::string(asset->bytes);
    }
};

TEST_F(GamepackScripts, WritesBundlesConfigAndLooseFilesForBothWordSizes) {
    Source("README.md", "not a script");
    const auto result = Run();
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "gamepack: README.md is not a Lua script\n");

    EXPECT_EQ(Asset("luaconfig.ab", "LuaConfig"), "lua32_a_b_c.ab\nlua32_main.ab\nlua64_a_b_c.ab\nlua64_main.ab");
    // The 32-bit form is the source; the 64-bit one LuaJIT bytecode.
    EXPECT_EQ(Asset("lua32_main.ab", "main.lua.bytes"), kMain);
    EXPECT_EQ(Asset("lua32_a_b_c.ab", "c.lua.bytes"), kModule);
    EXPECT_EQ(Read(out() + "lua32_database_item.lua.bytes"), kItem);
    for (const auto& bytecode : {Asset("lua64_main.ab", "main.lua.bytes"), Asset("lua64_a_b_c.ab", "c.lua.bytes"),
                                 std::optional(Read(out() + "lua64_database_item.lua.bytes"))}) {
        ASSERT_TRUE(bytecode);
        EXPECT_TRUE(bytecode->starts_with("\x1bLJ")) << *bytecode;
    }
    EXPECT_FALSE(std::filesystem::exists(out() + "lua64_database_item.ab"));

    // The folder feeds the manifest and the archive as it is.
    EXPECT_EQ(GamepackProcess::Run({"manifest", out(), "-o", temp->path() + "/version.txt"}).status, 0);
    EXPECT_EQ(GamepackProcess::Run({"archive", out(), "-o", temp->path() + "/ab.zip"}).status, 0);
}

TEST_F(GamepackScripts, LuaJitRunsTheBytecodeAndNamesTheScriptInErrors) {
    ASSERT_EQ(Run().status, 0);
    const auto main = temp->Write("main.bc", *Asset("lua64_main.ab", "main.lua.bytes"));
    EXPECT_EQ(Shell("luajit " + main), "ran main.lua\n");
    const auto module = temp->Write("c.bc", *Asset("lua64_a_b_c.ab", "c.lua.bytes"));
    EXPECT_THAT(Shell("luajit -e 'dofile(\"" + module + "\").fail()'"), HasSubstr("a/b/c.lua:3: boom"));
}

// LuaJIT hashes strings with a seed of its own in every process, and it
// writes table constants in hash order: without a canonical order, a few
// runs over the same tables differ.
TEST_F(GamepackScripts, TheSameScriptsGiveTheSameBytesInEveryRunAndStillRun) {
    std::string tables = "local t = {";
    for (int i = 0; i < 40; ++i) tables += "key" + std::to_string(i) + " = " + std::to_string(i) + ", ";
    tables += "[1.5] = 'half', [true] = false, 'first', 'second'}\n";
    tables += "local sum = 0\nfor k, v in pairs(t) do if type(v) == 'number' then sum = sum + v end end\n";
    tables += "print(sum, t[1.5], t[true], t[1], t[2], t.key39)\n";
    Source("main.lua", tables);
    std::string first;
    for (int run = 0; run < 6; ++run) {
        ASSERT_EQ(Run().status, 0);
        const auto bytecode = Asset("lua64_main.ab", "main.lua.bytes");
        ASSERT_TRUE(bytecode);
        if (run == 0) first = *bytecode;
        EXPECT_TRUE(*bytecode == first) << "run " << run;
    }
    const auto main = temp->Write("main.bc", first);
    EXPECT_EQ(Shell("luajit " + main), "780\thalf\tfalse\tfirst\tsecond\t39\n");
}

TEST_F(GamepackScripts, TheHostsLoaderReadsWhatGamepackWrote) {
    temp->Write("assets/ui/empty.txt", "");
    ASSERT_EQ(GamepackProcess::Run({"bundles", temp->path() + "/assets", "--folders", temp->path() + "/folders.txt",
                                    "-o", out()})
                  .status,
              0);
    ASSERT_EQ(Run().status, 0);
    StartHost();
    auto& assets = *Facade().AddManager<AssetManager>();
    assets.Initialize();
    struct Case {
        int pointerSize;
        bool source;
    };
    for (const auto& c : {Case{8, false}, Case{4, true}}) {
        SCOPED_TRACE(c.pointerSize);
        SetFacts([&](platform::DeviceFacts& facts) { facts.pointerSize = c.pointerSize; });
        LuaLoader loader(assets);
        loader.InitBundles();
        for (const auto& [file, source] : {std::pair{"main.lua", kMain}, {"a/b/c", kModule}, {"database/item", kItem}}) {
            const auto bytes = loader.ReadFile(file).bytes;
            ASSERT_TRUE(bytes) << file;
            EXPECT_EQ(*bytes == source, c.source) << file;
        }
        loader.UnloadBundles();
    }
}

TEST_F(GamepackScripts, NamesBecomeADataFileThatTheHostDeciphers) {
    const auto package = packageDir.string();
    SetFacts([&](platform::DeviceFacts& facts) { facts.packageRoot = package; });
    temp->Write("names.txt", "Start|start\nUpdate|update|extra\n");  // a final line feed is dropped
    auto result = Run({"--names", temp->path() + "/names.txt", "--package", package});
    ASSERT_EQ(result.status, 0) << result.err;
    MixHelper::Initialize();
    EXPECT_THAT(MixHelper::nameMap, ElementsAre(Pair("start", "Start"), Pair("update", "Update")));

    // Another pass phrase, given to the host as a setting.
    temp->Write("key.txt", "another pass phrase of forty-one characters\n");
    std::ofstream(dataDir / "keys.json") << R"({"nametable": "another pass phrase of forty-one characters"})";
    temp->Write("names.txt", "Other|other");
    result = Run({"--names", temp->path() + "/names.txt", "--package", package, "--key-file",
                  temp->path() + "/key.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    MixHelper::Initialize();
    EXPECT_THAT(MixHelper::nameMap, ElementsAre(Pair("other", "Other")));
}

TEST_F(GamepackScripts, ContentTheHostCouldNotLoadFailsWithOneReason) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> sources;
        std::string folders;
        std::string names;  // the names file, when given
        std::string reason;
    };
    const Case cases[] = {
        {"syntax error", {{"a/b/c.lua", "local x = 1\nlocal = 2\n"}}, kFolders, "", "gamepack: a/b/c.lua:2: "},
        {"bytecode as source", {{"a/b/c.lua", "\x1bLJ\x02"}}, kFolders, "",
         "gamepack: a/b/c.lua is compiled already, not Lua source"},
        {"no folder for scripts", {}, "ui|1", "", "gamepack: Lua64/main.lua is in no bundle of the folder table"},
        {"file and module in two bundles", {}, "Lua64|3\nLua32|3", "",
         "gamepack: the folder table puts Lua64/main.lua in lua64_main.lua.ab but Lua64/main in lua64_main.ab"},
        {"a mode that makes no bundle", {}, "Lua64|7\nLua32|2", "", "gamepack: "},  // the folder table's own check
        {"two scripts, one asset", {{"a/main.lua", "return 1"}}, "Lua64|1\nLua32|1", "",
         "gamepack: main.lua and a/main.lua both become lua64.ab main.lua.bytes"},
        {"two scripts, one loose file", {{"database_item.lua", "return 1"}}, kFolders, "",
         "gamepack: database_item.lua and database/item.lua both become lua64_database_item.lua.bytes"},
        {"names twice", {}, kFolders, "A|a\nB|a", "gamepack: the names file: line 2 repeats the binding name"},
        {"names with CR", {}, kFolders, "A|a\r\nB|b", "gamepack: the names file has carriage returns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        dir.Write("scripts/main.lua", kMain);
        dir.Write("scripts/database/item.lua", kItem);
        for (const auto& [name, text] : c.sources) dir.Write("scripts/" + name, text);
        dir.Write("folders.txt", c.folders);
        std::vector<std::string> args = {"scripts", dir.path() + "/scripts", "--folders", dir.path() + "/folders.txt",
                                         "-o", dir.path() + "/out"};
        if (!c.names.empty())
            args.insert(args.end(), {"--names", dir.Write("names.txt", c.names), "--package", dir.path() + "/package"});
        const auto result = GamepackProcess::Run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.OneReason()) << result.err;
        EXPECT_THAT(result.err, testing::StartsWith(c.reason));
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/package/data.txt"));
    }
}

}  // namespace
}  // namespace host
