/*
 * Packs .proto files with gamepack bundles and checks what lands in the bundle. A schema is stored
 * as a compiled descriptor set under a .pb name, with its imports included, and a Lua script must
 * be able to load and use it. Schemas that don't compile must make the run fail with the
 * compiler's message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <google/protobuf/descriptor.pb.h>

#include "platform/bundle/BundleFile.h"
#include "platform/pb/PbLibrary.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace host {
namespace {

using platform::AssetKind;
using platform::BundleFile;
using test::GamepackProcess;
using testing::HasSubstr;

class GamepackProtoSchemas : public ::testing::Test {
protected:
    GamepackProcess::Result Run() {
        // Written before the run because the command reads it through --folders. The results go to
        // out, beside content.
        dir.Write("folders.txt", "proto|1\n");
        return GamepackProcess::Run(
            {"bundles", dir.path() + "/content", "--folders", dir.path() + "/folders.txt", "-o", dir.path() + "/out"});
    }

    test::TempDir dir;
};

TEST_F(GamepackProtoSchemas, EachProtoBecomesTheDescriptorSetOfItAndItsImports) {
    dir.Write("content/proto/common.proto", "syntax = \"proto3\";\npackage game;\nmessage Point { int32 x = 1; }\n");
    dir.Write("content/proto/game.proto", "syntax = \"proto3\";\n// the greeting\nimport \"proto/common.proto\";\n"
                                          "package game;\nmessage Hello { Point at = 1; string name = 2; }\n");
    const auto result = Run();
    ASSERT_EQ(result.status, 0) << result.err;

    auto bundle = BundleFile::Open(dir.path() + "/out/proto.ab");
    ASSERT_TRUE(bundle);
    // The source must not be found under its old name; only the .pb form is expected.
    EXPECT_FALSE(bundle->Find("proto/game.proto", AssetKind::Text));
    ASSERT_TRUE(bundle->Find("proto/common.pb", AssetKind::Text));
    const auto* game = bundle->Find("proto/game.pb", AssetKind::Text);
    ASSERT_TRUE(game);
    google::protobuf::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromArray(game->bytes.data(), static_cast<int>(game->bytes.size())));
    // The imported file comes first, ahead of the one that depends on it.
    ASSERT_EQ(set.file_size(), 2);
    EXPECT_EQ(set.file(0).name(), "proto/common.proto");
    EXPECT_EQ(set.file(1).name(), "proto/game.proto");
    // The comment in game.proto would be kept as source info if that weren't dropped.
    EXPECT_FALSE(set.file(1).has_source_code_info());

    // What a script does with it.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaopen_pb(L);
    lua_setglobal(L, "pb");
    // The explicit length matters because the serialized set is binary and may hold zero bytes.
    lua_pushlstring(L, game->bytes.data(), game->bytes.size());
    lua_setglobal(L, "schema");
    // Only game.pb is loaded, so resolving Point proves the set is complete by itself. Encoding
    // and decoding x = 3 and name 'hi' yields "3hi".
    ASSERT_EQ(luaL_dostring(L, "assert(pb.load(schema)) local t = pb.decode('game.Hello', pb.encode('game.Hello', "
                               "{at = {x = 3}, name = 'hi'})) return t.at.x .. t.name"),
              0)
        << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), "3hi");
    // Lua owns the string read above, so the state is closed only after the comparison.
    lua_close(L);
}

TEST_F(GamepackProtoSchemas, SchemasThatDoNotCompileRefuseThePack) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"syntax = \"proto3\";\nmessage Bad {\n  int32 x = ;\n}\n", "proto/bad.proto:3:13: Expected field number."},
        {"syntax = \"proto3\";\nmessage Bad { Missing m = 1; }\n", "proto/bad.proto:2:15: \"Missing\" is not defined."},
        {"syntax = \"proto3\";\nimport \"proto/gone.proto\";\n", "proto/gone.proto: File not found."},
    };
    // Rewriting bad.proto leaves one faulty schema per run. Positions count from 1: in "  int32 x
    // = ;" the semicolon is column 13.
    for (const auto& c : cases) {
        dir.Write("content/proto/bad.proto", c.text);
        const auto result = Run();
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.OneReason()) << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.error));
    }
}

}  // namespace
}  // namespace host
