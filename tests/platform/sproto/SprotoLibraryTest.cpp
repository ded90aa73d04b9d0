#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "SprotoTestSchema.h"
#include "platform/base/Log.h"
#include "platform/lua/LuaError.h"
#include "platform/lua/LuaState.h"
#include "platform/sproto/SprotoLibrary.h"
#include "platform/sproto/SprotoWire.h"

namespace host::platform::sproto {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;

// A script state with sproto.core as `core`, the example schema as `proto`
// and its types as `Data`, `Kinds` and `Person`, and helpers: hex(s),
// same(a, b) (deep equality) and roundtrip(T, t) (t encoded, decoded plain
// and through the 0-pack, and compared).
class SprotoLibraryTest : public testing::Test {
protected:
    SprotoLibraryTest() {
        state.OpenLibrary("sproto.core", &luaopen_sproto_core);
        SetBytes("schema", test::ExampleSchema().Save());
        Run(R"(
            core = require "sproto.core"
            proto = core.newproto(schema)
            Data, Kinds, Person = core.querytype(proto, "Data"), core.querytype(proto, "Kinds"),
                                  core.querytype(proto, "Person")
            function hex(s)
                return (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end):gsub(" $", ""))
            end
            function same(a, b)
                if type(a) ~= "table" or type(b) ~= "table" then return a == b end
                for k, v in pairs(a) do if not same(v, b[k]) then return false end end
                for k in pairs(b) do if a[k] == nil then return false end end
                return true
            end
            function roundtrip(T, t)
                local bytes = core.encode(T, t)
                local back, used = core.decode(T, bytes)
                assert(used == #bytes, "used " .. used .. " of " .. #bytes)
                local unpacked = core.unpack(core.pack(bytes))
                assert(#unpacked % 8 == 0 and #unpacked - #bytes < 8)
                return same(t, back) and same(t, (core.decode(T, unpacked)))
            end)");
    }

    void Run(const std::string& chunk) { state.DoString(chunk, "=test"); }
    std::string Eval(const std::string& expression) {
        Run("function probe() return " + expression + " end");
        return state.GetFunction("probe").Call<std::string>();
    }
    std::string ErrorOf(const std::string& chunk) {
        try {
            Run(chunk);
        } catch (const lua::LuaError& e) {
            return e.what();
        }
        return "no error";
    }
    void SetBytes(const char* name, const std::string& bytes) {
        lua_pushlstring(state.L(), bytes.data(), bytes.size());
        lua_setglobal(state.L(), name);
    }

    lua::LuaState state;
};

TEST_F(SprotoLibraryTest, RequireGivesTheModuleAndNoGlobalIsSet) {
    EXPECT_EQ(Eval("tostring(rawequal(core, package.loaded['sproto.core'])) .. ' "
                   "' .. type(sproto)"),
              "true nil");
}

// The format's worked examples, byte for byte, and back.
TEST_F(SprotoLibraryTest, EncodesTheDocumentedExamples) {
    const struct {
        const char* type;
        const char* message;
        const char* bytes;
    } cases[] = {
        {"Person", R"({name = "Alice", age = 13, marital = false})",
         "03 00 00 00 1C 00 02 00 05 00 00 00 41 6C 69 63 65"},
        {"Person", R"({name = "Bob", age = 40, children = {{name = "Alice", age = 13}, {name = "Carol", age = 5}}})",
         "04 00 00 00 52 00 01 00 00 00 03 00 00 00 42 6F 62 26 00 00 00 0F 00 "
         "00 00 02 00 00 00 1C 00 05 00 00 00 "
         "41 6C 69 63 65 0F 00 00 00 02 00 00 00 0C 00 05 00 00 00 43 61 72 6F "
         "6C"},
        {"Data", "{numbers = {1, 2, 3, 4, 5}}",
         "01 00 00 00 15 00 00 00 04 01 00 00 00 02 00 00 00 03 00 00 00 04 00 "
         "00 00 05 00 00 00"},
        {"Data", "{numbers = {2^32 + 1, 2^32 + 2, 2^32 + 3}}",
         "01 00 00 00 19 00 00 00 08 01 00 00 00 01 00 00 00 02 00 00 00 01 00 "
         "00 00 03 00 00 00 01 00 00 00"},
        {"Data", "{bools = {false, true, false}}", "02 00 01 00 00 00 03 00 00 00 00 01 00"},
        {"Data", "{number = 100000, bignumber = -10000000000}",
         "03 00 03 00 00 00 00 00 04 00 00 00 A0 86 01 00 08 00 00 00 00 1C F4 "
         "AB FD FF FF FF"},
    };
    for (const auto& c : cases) {
        const std::string message = c.message;
        EXPECT_EQ(Eval("hex(core.encode(" + std::string(c.type) + ", " + message + "))"), c.bytes) << message;
        EXPECT_EQ(Eval("tostring(roundtrip(" + std::string(c.type) + ", " + message + "))"), "true") << message;
    }
}

// The format's benchmark message takes 130 bytes, 83 packed.
TEST_F(SprotoLibraryTest, EncodesTheDocumentedBenchmarkToItsSizes) {
    Run(R"(Book = core.querytype(proto, "Book")
           book = {person = {
               {name = "Alice", id = 10000, phone = {{number = "123456789", type = 1}, {number = "87654321", type = 2}}},
               {name = "Bob", id = 20000, phone = {{number = "01234567890", type = 3}}}}})");
    EXPECT_EQ(Eval("#core.encode(Book, book) .. ' ' .. #core.pack(core.encode(Book, book))"), "130 83");
    EXPECT_EQ(Eval("tostring(roundtrip(Book, book))"), "true");
}

TEST_F(SprotoLibraryTest, IntegersTakeTheirSmallestForm) {
    const struct {
        const char* value;
        const char* bytes;
    } cases[] = {
        {"0", "01 00 02 00"},
        {"0x7ffe", "01 00 FE FF"},
        {"0x7fff", "01 00 00 00 04 00 00 00 FF 7F 00 00"},
        {"-1", "01 00 00 00 04 00 00 00 FF FF FF FF"},
        {"2^31 - 1", "01 00 00 00 04 00 00 00 FF FF FF 7F"},
        {"-2^31", "01 00 00 00 04 00 00 00 00 00 00 80"},
        {"2^31", "01 00 00 00 08 00 00 00 00 00 00 80 00 00 00 00"},
        {"-2^31 - 1", "01 00 00 00 08 00 00 00 FF FF FF 7F FF FF FF FF"},
        {"2^53", "01 00 00 00 08 00 00 00 00 00 00 00 00 00 20 00"},
        {"-2^63", "01 00 00 00 08 00 00 00 00 00 00 00 00 00 00 80"},
    };
    for (const auto& c : cases) {
        const std::string message = "{i = " + std::string(c.value) + "}";
        EXPECT_EQ(Eval("hex(core.encode(Kinds, " + message + "))"), c.bytes) << c.value;
        EXPECT_EQ(Eval("tostring(roundtrip(Kinds, " + message + "))"), "true") << c.value;
    }
    // Decimals travel as integers scaled by 10^n.
    EXPECT_EQ(Eval("hex(core.encode(Kinds, {dec = 1.23}))"), "02 00 09 00 F8 00");
    EXPECT_EQ(Eval("tostring(core.decode(Kinds, core.encode(Kinds, {dec = -0.5})).dec)"), "-0.5");
    EXPECT_EQ(Eval("hex(core.encode(Kinds, {decs = {1.25, -3.5}}))"),
              "02 00 15 00 00 00 09 00 00 00 04 7D 00 00 00 A2 FE FF FF");
}

TEST_F(SprotoLibraryTest, RoundTripsEveryKind) {
    const char* cases[] = {
        "{}",
        "{b = true}",
        "{b = false, s = '', bin = ''}",
        "{s = 'hello', bin = '\\0\\1\\255\\0'}",
        "{d = 0.1}",
        "{d = -1e300, dec = 0}",
        "{d = 1/0, dec = 123456.78}",
        "{child = {name = 'a', children = {{name = 'b', children = {}}}}}",
        "{ints = {}}",
        "{ints = {1, -1, 0x7fff}}",
        "{ints = {1, 2^31, -2^63}}",
        "{strs = {'a', '', 'c'}, bins = {'\\0'}}",
        "{ds = {1.5, -2.25, 0}}",
        "{decs = {0.01, -3.5, 2}}",
        "{people = {{name = 'x'}, {age = 3}, {}}}",
        "{byName = {Alice = {name = 'Alice', age = 13}, Bob = {name = 'Bob', "
        "marital = true}}}",
        "{byName = {}}",
        "{flags = {true, false, true}}",
        "{far = 5, i = 1}",
        "{i = 7, b = true, s = 'x', bin = 'y', d = 2.5, dec = 1.5, child = {age "
        "= 2}, ints = {3}, strs = {'z'},"
        " bins = {'w'}, ds = {4.5}, decs = {0.25}, people = {{name = 'p'}}, "
        "byName = {q = {name = 'q'}},"
        " flags = {false}, far = 2^40}",
    };
    for (const char* message : cases) {
        EXPECT_EQ(Eval("tostring(roundtrip(Kinds, " + std::string(message) + "))"), "true") << message;
    }
    // An array ends where ipairs ends.
    EXPECT_EQ(Eval("tostring(#core.decode(Kinds, core.encode(Kinds, {ints = {1, "
                   "2, nil, 4}})).ints)"),
              "2");
}

TEST_F(SprotoLibraryTest, DecodeSkipsUnknownFieldsAndFillsATableGiven) {
    // Kinds.b has the tag of Person.age; flags and far have tags Person lacks.
    Run("bytes = core.encode(Kinds, {b = true, flags = {true}, far = 3})");
    EXPECT_EQ(Eval("tostring(same(core.decode(Person, bytes), {age = 1}))"), "true");
    EXPECT_EQ(Eval("tostring(select(2, core.decode(Kinds, bytes .. 'trailing')) "
                   "== #bytes)"),
              "true");
    Run("into = {keep = 1}; got = core.decode(Person, core.encode(Person, {name "
        "= 'n'}), into)");
    EXPECT_EQ(Eval("tostring(rawequal(got, into)) .. got.name .. into.keep"), "truen1");
}

TEST_F(SprotoLibraryTest, EncodeNamesTheFieldOfAWrongValue) {
    const struct {
        const char* message;
        const char* error;
    } cases[] = {
        {"{i = '1'}", "Kinds.i: integer expected, got string"},
        {"{i = 1.5}", "Kinds.i: integer expected, got 1.5"},
        {"{i = 2^63}", "Kinds.i: the value does not fit 64 bits"},
        {"{i = 0/0}", "Kinds.i: integer expected, got"},
        {"{b = 1}", "Kinds.b: boolean expected, got number"},
        {"{s = {}}", "Kinds.s: string expected, got table"},
        {"{d = 'x'}", "Kinds.d: number expected, got string"},
        {"{child = 5}", "Kinds.child: table expected, got number"},
        {"{child = {age = 'old'}}", "Person.age: integer expected, got string"},
        {"{ints = 3}", "Kinds.ints: table expected, got number"},
        {"{ints = {1, '2'}}", "Kinds.ints: integer expected, got string"},
        {"{people = {1}}", "Kinds.people: table expected, got number"},
        {"{byName = {x = {age = 1}}}", "Kinds.byName: a map element without its key 'name'"},
        {"{byName = {x = 1}}", "Kinds.byName: table expected, got number"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(ErrorOf("core.encode(Kinds, " + std::string(c.message) + ")"), HasSubstr(c.error)) << c.message;
    }
    EXPECT_THAT(ErrorOf("local t = {name = 'loop'}; t.children = {t}; "
                        "core.encode(Person, t)"),
                HasSubstr("nested more than 64 deep"));
    EXPECT_THAT(ErrorOf("core.encode(Kinds, 'text')"), HasSubstr("table expected"));
    EXPECT_THAT(ErrorOf("core.encode(proto, {})"), HasSubstr("sproto.type expected"));
    EXPECT_THAT(ErrorOf("core.decode({}, '')"), HasSubstr("sproto.type expected"));
}

// Every cut short of a message's end, and every byte of it spoilt, gives an
// error or a message, never a read past the end.
TEST_F(SprotoLibraryTest, DecodeChecksEveryLength) {
    Run(R"(bytes = core.encode(Kinds, {i = -7, s = 'str', d = 1, child = {name = 'c', children = {{}}},
                                       ints = {2^40}, strs = {'a'}, ds = {2}, people = {{age = 1}},
                                       byName = {k = {name = 'k'}}, flags = {true}, far = 9}))");
    EXPECT_EQ(Eval(R"((function()
        for size = 0, #bytes - 1 do
            if pcall(core.decode, Kinds, bytes:sub(1, size)) then return "decoded " .. size end
        end
        for at = 1, #bytes do
            for _, c in ipairs({"\0", "\1", "\127", "\255"}) do
                pcall(core.decode, Kinds, bytes:sub(1, at - 1) .. c .. bytes:sub(at + 1))
            end
        end
        return "ok" end)())"),
              "ok");
}

TEST_F(SprotoLibraryTest, DecodeRefusesValuesThatDoNotFitTheirField) {
    auto message = [](int tag, const std::string& data) {
        StructWriter writer;
        writer.Data(tag, data);
        return writer.Finish();
    };
    auto small = [](int tag) {
        StructWriter writer;
        writer.Small(tag, 1);
        return writer.Finish();
    };
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {message(0, "abc"), "Kinds.i: an integer of 3 bytes"},
        {message(1, ""), "Kinds.b: a boolean in the data part"},
        {small(2), "Kinds.s: a small value where data belongs"},
        {message(4, "1234"), "Kinds.d: a double of 4 bytes"},
        {message(6, "\x01"s), "truncated message: no struct header"},
        {message(7, "\x05\x01\x02\x03\x04\x05"s), "Kinds.ints: array elements of 5 bytes"},
        {message(7, "\x04\x01\x02\x03"s), "Kinds.ints: an array that ends inside an element"},
        {message(10, "\x04\x01\x02\x03\x04"s), "Kinds.ds: array elements of 4 bytes"},
        {message(8, "\x09\0\0\0ab"s), "truncated message: a value past the end"},
        {small(12), "Kinds.people: a small value where data belongs"},
        {message(13, "\x02\0\0\0\0\0"s), "Person: a map element without its key"},
    };
    for (const auto& c : cases) {
        SetBytes("bytes", c.bytes);
        EXPECT_THAT(ErrorOf("core.decode(Kinds, bytes)"), HasSubstr(c.error)) << c.error;
    }
}

TEST_F(SprotoLibraryTest, DecodeBoundsTheNesting) {
    auto nested = [](int depth) {
        std::string person = "\0\0"s;
        for (int i = 0; i < depth; ++i) {
            std::string children;
            AppendBlock(children, person);
            StructWriter writer;
            writer.Data(3, children);
            person = writer.Finish();
        }
        return person;
    };
    SetBytes("deep", nested(kMaxDepth));
    EXPECT_EQ(Eval("type(core.decode(Person, deep).children[1].children)"), "table");
    SetBytes("deeper", nested(kMaxDepth + 1));
    EXPECT_THAT(ErrorOf("core.decode(Person, deeper)"), HasSubstr("structs nested more than 64 deep"));
}

TEST_F(SprotoLibraryTest, ProtocolsGiveTheirTagOrNameAndTypes) {
    EXPECT_EQ(Eval(R"((function()
        local tag, request, response = core.protocol(proto, "login")
        local name, request2 = core.protocol(proto, 1)
        return tag .. name .. type(request2) ..
               hex(core.encode(request, {age = 1})) .. "|" .. hex(core.encode(response, {number = 1}))
    end)())"),
              "1loginuserdata02 00 01 00 04 00|02 00 03 00 04 00");
    // "response nil": a type that encodes to nothing and decodes to no value.
    EXPECT_EQ(Eval(R"((function()
        local name, request, response = core.protocol(proto, 2)
        return name .. type(response) .. '[' .. core.encode(response, {x = 1}) .. ']' ..
               select('#', core.decode(response, '')) .. tostring((core.default(response)))
    end)())"),
              "pinguserdata[]0nil");
    EXPECT_EQ(Eval("table.concat({tostring(select(2, core.protocol(proto, 'bye'))), "
                   "tostring(select(3, core.protocol(proto, 3)))}, ' ')"),
              "nil nil");
    EXPECT_EQ(Eval("select('#', core.protocol(proto, 'none')) .. select('#', "
                   "core.protocol(proto, 1.5)) .. "
                   "tostring(core.querytype(proto, 'None'))"),
              "00nil");
}

TEST_F(SprotoLibraryTest, DefaultGivesEveryFieldItsEmptyValue) {
    Run("d = core.default(Kinds)");
    EXPECT_EQ(Eval("table.concat({d.i, tostring(d.b), '[' .. d.s .. d.bin .. "
                   "']', d.d, d.dec, type(d.child), "
                   "type(d.ints), type(d.byName), d.far}, ' ')"),
              "0 false [] 0 0 table table table 0");
}

TEST_F(SprotoLibraryTest, RefusesMalformedSchemas) {
    SetBytes("bad", "\x01\0\0\0\x08\0\0\0abc"s);
    EXPECT_THAT(ErrorOf("core.newproto(bad)"), HasSubstr("truncated message: a value past the end"));
    EXPECT_THAT(ErrorOf("core.newproto('')"), HasSubstr("no struct header"));
    EXPECT_THAT(ErrorOf("core.newproto()"), HasSubstr("bad argument #1"));
}

TEST_F(SprotoLibraryTest, DeletedProtosRefuseUseAndTheirTypesStillWork) {
    Run("local p = core.newproto(schema); T = core.querytype(p, 'Person'); "
        "core.deleteproto(p); deleted = p");
    EXPECT_THAT(ErrorOf("core.querytype(deleted, 'Person')"), HasSubstr("the proto was deleted"));
    EXPECT_EQ(Eval("core.decode(T, core.encode(T, {name = 'still'})).name"), "still");
    EXPECT_EQ(Eval("tostring(getmetatable(deleted))"), "false");
}

TEST_F(SprotoLibraryTest, SavedProtosReachOtherStates) {
    Run("core.saveproto(proto, 3)");
    lua::LuaState other;
    other.OpenLibrary("sproto.core", &luaopen_sproto_core);
    other.DoString(R"(local core = require "sproto.core"
                      local p = core.loadproto(3)
                      local T = core.querytype(p, "Person")
                      name = core.decode(T, core.encode(T, {name = "shared"})).name)",
                   "=other");
    lua_getglobal(other.L(), "name");
    EXPECT_STREQ(lua_tostring(other.L(), -1), "shared");
    EXPECT_THAT(ErrorOf("core.loadproto(4)"), HasSubstr("no proto saved in slot 4"));
    EXPECT_THAT(ErrorOf("core.saveproto(proto, 16)"), HasSubstr("slot out of range"));
    EXPECT_THAT(ErrorOf("core.loadproto(-1)"), HasSubstr("slot out of range"));
}

TEST_F(SprotoLibraryTest, DumpLogsTheSchema) {
    const ScopedCapture capture;
    Run("core.dumpproto(proto)");
    EXPECT_THAT(capture->Texts(), testing::Contains(HasSubstr("\n    byName 13 : *Person(name)\n")));
}

}  // namespace
}  // namespace host::platform::sproto
