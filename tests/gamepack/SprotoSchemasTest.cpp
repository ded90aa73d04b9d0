#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/bundle/BundleFile.h"
#include "platform/lua/LuaState.h"
#include "platform/sproto/SprotoLibrary.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace host {
namespace {

using platform::AssetKind;
using platform::BundleFile;
using test::GamepackProcess;
using testing::HasSubstr;

class GamepackSproto : public ::testing::Test {
protected:
    GamepackProcess::Result Pack(const std::string& schema) {
        dir.Write("content/proto/game.sproto", schema);
        dir.Write("folders.txt", "proto|1\n");
        return GamepackProcess::Run({"bundles", dir.path() + "/content", "--folders", dir.path() + "/folders.txt", "-o",
                                     dir.path() + "/bundles"});
    }

    test::TempDir dir;
};

TEST_F(GamepackSproto, CompilesASchemaThatTheCoreLoads) {
    const auto result = Pack(R"(# the game's messages
.Person {
    name 0 : string   # who
    id 1 : integer
    .Phone {
        number 0 : string
        kind 1 : integer
    }
    phones 2 : *Phone
    height 3 : integer(2)
    avatar 4 : binary
    weight 5 : double
    tags 6 : *string
}

.Book {
    people 0 : *Person(id)
    owner 1 : Person.Phone
}

login 7 {
    request Person
    response {
        ok 0 : boolean
        book 1 : Book
    }
}
logout 2 { response nil }
)");
    ASSERT_EQ(result.status, 0) << result.err;
    auto bundle = BundleFile::Open(dir.path() + "/bundles/proto.ab");
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->Find("proto/game.sproto", AssetKind::Text));
    const auto* binary = bundle->Find("proto/game.spb", AssetKind::Text);
    ASSERT_TRUE(binary);

    platform::lua::LuaState state;
    state.OpenLibrary("sproto.core", &luaopen_sproto_core);
    lua_pushlstring(state.L(), binary->bytes.data(), binary->bytes.size());
    lua_setglobal(state.L(), "spb");
    state.DoString(R"(
        local core = require "sproto.core"
        local proto = core.newproto(spb)
        local tag, request, response = core.protocol(proto, "login")
        local message = {ok = true, book = {owner = {number = "555"}, people = {
            [10] = {name = "Ann", id = 10, height = 1.75, avatar = "\0\1", weight = 61.5, tags = {"a", "b"},
                    phones = {{number = "123", kind = 1}}},
            [20] = {name = "Bo", id = 20}}}}
        local back = core.decode(response, core.unpack(core.pack(core.encode(response, message))))
        local ann = back.book.people[10]
        result = table.concat({tag, tostring(back.ok), back.book.owner.number, ann.name, ann.height, ann.avatar:byte(2),
                               ann.weight, ann.tags[2], ann.phones[1].number, back.book.people[20].name,
                               core.decode(request, core.encode(request, {id = 3})).id,
                               core.protocol(proto, 2), tostring(select(2, core.protocol(proto, 2))),
                               type(select(3, core.protocol(proto, 2)))}, " ")
    )",
                   "=test");
    lua_getglobal(state.L(), "result");
    EXPECT_STREQ(lua_tostring(state.L(), -1), "7 true 555 Ann 1.75 1 61.5 b 123 Bo 3 logout nil userdata");
}

TEST_F(GamepackSproto, RefusesMistakesWithTheirLine) {
    const struct {
        const char* schema;
        const char* error;
    } cases[] = {
        {".A {\n  x 0 : integer\n  y 0 : string\n}", ":3: the fields A.x and y share the tag 0"},
        {".A {\n  x 0 : integer\n  x 1 : string\n}", ":3: the field A.x is defined twice"},
        {".A {\n  x 0 : Missing\n}", ":2: the field A.x has the unknown type Missing"},
        {".A {\n  .B { }\n  y 0 : B\n}\n.C { z 0 : B }", ":5: the field C.z has the unknown type B"},
        {".A { id 0 : integer }\n.B {\n  m 0 : *A(name)\n}", ":3: the map B.m has the key name, which A lacks"},
        {".A { ids 0 : *integer }\n.B { m 0 : *A(ids) }", ":2: the map B.m has the key ids, which is no integer"},
        {".A { }\n.A { }", ":2: the type A is defined twice"},
        {".string { }", ":1: string is a built-in type"},
        {"p 1 { request Nope }", ":1: the unknown type Nope"},
        {"p 1 { }\nq 1 { }", ":2: the protocols p and q share the tag 1"},
        {"p 1 { }\np 2 { }", ":2: the protocol p is defined twice"},
        {"p 1 {\n  response nil\n  response nil\n}", ":3: the protocol p has two responses"},
        {"p 1 { answer nil }", ":1: request or response expected, not 'answer'"},
        {".A { x 0 : string(2) }", ":1: only integer(n) and *Type(key) take parentheses"},
        {".A { x 0 : integer(19) }", ":1: a number of decimals from 0 to 18 expected, not '19'"},
        {".A { x 0 integer }", ":1: ':' expected, not 'integer'"},
        {".A { x 70000 : integer }", ":1: a tag from 0 to 65535 expected, not '70000'"},
        {".A {\n  x 0 : integer\n", ":3: the schema ends where"},
        {".A { x 0 : integer } @", ":1: unexpected character '@'"},
    };
    for (const auto& c : cases) {
        const auto result = Pack(c.schema);
        EXPECT_NE(result.status, 0) << c.schema;
        EXPECT_TRUE(result.OneReason()) << result.err;
        EXPECT_THAT(result.err, HasSubstr(std::string("gamepack: proto/game.sproto") + c.error)) << c.schema;
    }
}

}  // namespace
}  // namespace host
