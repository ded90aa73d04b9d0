#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>

#include "platform/base/Log.h"
#include "platform/pb/PbLibrary.h"
#include "support/LuaChunks.h"

namespace host::platform {
namespace {

namespace gpb = google::protobuf;
using testing::HasSubstr;
using Results = std::vector<std::string>;

const char* const kGame = R"(
syntax = "proto3";
package game;
enum Color { RED = 0; GREEN = 1; BLUE = 2; }
message Point { int32 x = 1; int32 y = 2; }
message Node { Node next = 1; int32 value = 2; }
message All {
  int32 i32 = 1; int64 i64 = 2; uint32 u32 = 3; uint64 u64 = 4;
  sint32 s32 = 5; sint64 s64 = 6; fixed32 f32 = 7; fixed64 f64 = 8;
  sfixed32 sf32 = 9; sfixed64 sf64 = 10; float fl = 11; double db = 12;
  bool flag = 13; string text = 14; bytes data = 15; Color color = 16;
  Point point = 17;
  repeated int32 packed = 18;
  repeated string names = 19;
  repeated Point points = 20;
  map<string, int32> counts = 21;
  map<int64, Point> places = 22;
  oneof choice { string word = 23; Point spot = 24; }
  repeated Color colors = 25;
  map<string, Color> paints = 26;
}
)";

const char* const kLegacy = R"(
syntax = "proto2";
package old;
enum Kind { ONE = 1; TWO = 2; }
message Legacy {
  optional int32 level = 1 [default = 7];
  optional string title = 2 [default = "hero"];
  optional Kind kind = 3 [default = TWO];
  required int32 id = 4;
  repeated int32 plain = 5;
  repeated int32 packed = 6 [packed = true];
  optional double ratio = 7;
}
)";

// A .proto file parsed the way protoc parses it.
gpb::FileDescriptorProto Parse(const std::string& name, const std::string& text) {
    struct Errors : gpb::io::ErrorCollector {
        void AddError(int line, int column, const std::string& message) override {
            ADD_FAILURE() << line + 1 << ":" << column + 1 << ": " << message;
        }
    } errors;
    gpb::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
    gpb::io::Tokenizer tokenizer(&input, &errors);
    gpb::compiler::Parser parser;
    parser.RecordErrorsTo(&errors);
    gpb::FileDescriptorProto file;
    EXPECT_TRUE(parser.Parse(&tokenizer, &file));
    file.set_name(name);
    return file;
}

std::string SetOf(const std::vector<gpb::FileDescriptorProto>& files) {
    gpb::FileDescriptorSet set;
    for (const auto& file : files) *set.add_file() = file;
    return set.SerializeAsString();
}

class PbLibraryTest : public testing::Test, protected test::LuaChunks {
protected:
    // testing::Test has a Run of its own.
    using LuaChunks::Run;

    PbLibraryTest() : LuaChunks({{"pb", &luaopen_pb}}) {
        SetString("game_pb", SetOf({Parse("game.proto", kGame)}));
        SetString("legacy_pb", SetOf({Parse("legacy.proto", kLegacy)}));
        // Tables equal key by key, all the way down.
        Run(R"(function same(a, b)
                 if type(a) ~= "table" or type(b) ~= "table" then return a == b end
                 for k, v in pairs(a) do if not same(v, b[k]) then return false end end
                 for k in pairs(b) do if a[k] == nil then return false end end
                 return true
               end
               function show(v)
                 if type(v) ~= "table" then return tostring(v) end
                 local keys, parts = {}, {}
                 for k in pairs(v) do keys[#keys + 1] = k end
                 table.sort(keys, function(x, y) return tostring(x) < tostring(y) end)
                 for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. "=" .. show(v[k]) end
                 return "{" .. table.concat(parts, ",") .. "}"
               end
               assert(pb.load(game_pb)) assert(pb.load(legacy_pb)))");
    }
};

// Decoding what was encoded gives the table back, or the expected one
// where the decoded form differs (enums as names, oneofs named).
TEST_F(PbLibraryTest, RoundTripsEveryKindOfField) {
    Run("pb.option 'no_default_values'");
    const struct {
        const char* type;
        const char* input;
        const char* expected;  // nil: the input
    } cases[] = {
        {"game.All", "{i32 = -5, u32 = 4294967295, s32 = -2147483648, f32 = 7, sf32 = -9}", "nil"},
        {"game.All", "{i64 = -1, u64 = 9007199254740992, s64 = -9007199254740992, f64 = 1, sf64 = -3}", "nil"},
        {"game.All", "{fl = 0.5, db = -1e300, flag = true, text = 'héllo', data = '\\0\\1\\255'}", "nil"},
        {"game.All", "{flag = false, i32 = 0, text = ''}", "{}"},  // proto3 zeros are not sent
        {".game.All", "{point = {x = 1, y = -2}}", "nil"},
        {"game.All", "{packed = {1, 2, 3, -1}, names = {'a', '', 'c'}, points = {{x = 1}, {}, {y = 2}}}", "nil"},
        {"game.All", "{counts = {a = 1, b = 0}, places = {[5] = {x = 1}, [-7] = {}}}", "nil"},
        {"game.All", "{paints = {sky = 'BLUE', grass = 1}}", "{paints = {sky = 'BLUE', grass = 'GREEN'}}"},
        {"game.All", "{color = 'BLUE', colors = {'RED', 1, 2}}", "{color = 'BLUE', colors = {'RED', 'GREEN', 'BLUE'}}"},
        {"game.All", "{color = 7}", "nil"},  // an open enum keeps a number it has no name for
        {"game.All", "{word = 'hi'}", "{word = 'hi', choice = 'word'}"},
        {"game.All", "{spot = {x = 3}}", "{spot = {x = 3}, choice = 'spot'}"},
        {"game.All", "{i32 = 1, unknown = 5, [1] = 'x', choice = 'ignored'}", "{i32 = 1}"},
        {"game.All", "{i32 = '12', text = 34, i64 = '#-0x10', u64 = '#255'}",
         "{i32 = 12, text = '34', i64 = -16, u64 = 255}"},
        {"game.Node", "{value = 1, next = {next = {value = 3}}}", "nil"},
        {"old.Legacy", "{id = 1, level = 7, plain = {1, 2}, packed = {3, 4}, kind = 'ONE'}", "nil"},
    };
    for (const auto& c : cases) {
        const std::string chunk = std::string("local input = ") + c.input + " local expected = " + c.expected +
                                  " or input local output = pb.decode('" + c.type + "', pb.encode('" + c.type +
                                  "', input)) return same(output, expected), show(output)";
        EXPECT_EQ(Run(chunk).at(0), "true") << c.type << " " << c.input << " gave " << Run(chunk).at(1);
    }
}

// What Lua encodes, libprotobuf reads as the same message, and the other
// way round; proto2 repeated fields keep their packing.
TEST_F(PbLibraryTest, AgreesWithLibprotobufOnTheWire) {
    gpb::DescriptorPool pool;
    ASSERT_NE(pool.BuildFile(Parse("game.proto", kGame)), nullptr);
    ASSERT_NE(pool.BuildFile(Parse("legacy.proto", kLegacy)), nullptr);
    gpb::DynamicMessageFactory factory(&pool);
    const struct {
        const char* type;
        const char* lua;
        const char* text;
    } cases[] = {
        {"game.All",
         "{i32 = -5, i64 = '#-9223372036854775808', u64 = '#18446744073709551615', s64 = '#9223372036854775807', "
         "fl = 1.5, text = 'x', data = '\\0', color = 'GREEN', point = {y = 3}, packed = {1, 300}, "
         "points = {{x = 1}}, counts = {k = 2}, places = {[9] = {x = 4}}, spot = {}}",
         "i32: -5 i64: -9223372036854775808 u64: 18446744073709551615 s64: 9223372036854775807 fl: 1.5 "
         "text: 'x' data: '\\0' color: GREEN point { y: 3 } packed: [1, 300] points { x: 1 } "
         "counts { key: 'k' value: 2 } places { key: 9 value { x: 4 } } spot { }"},
        {"old.Legacy", "{id = 0, plain = {1, 2}, packed = {3}, title = 'hero'}",
         "id: 0 plain: 1 plain: 2 packed: 3 title: 'hero'"},
    };
    for (const auto& c : cases) {
        const gpb::Descriptor* descriptor = pool.FindMessageTypeByName(c.type);
        std::unique_ptr<gpb::Message> expected(factory.GetPrototype(descriptor)->New());
        ASSERT_TRUE(gpb::TextFormat::ParseFromString(c.text, expected.get())) << c.text;

        Run(std::string("bytes = pb.encode('") + c.type + "', " + c.lua + ")");
        std::unique_ptr<gpb::Message> parsed(factory.GetPrototype(descriptor)->New());
        ASSERT_TRUE(parsed->ParseFromString(GetString("bytes")));
        EXPECT_EQ(parsed->DebugString(), expected->DebugString());

        SetString("bytes", expected->SerializeAsString());
        const std::string type = std::string("'") + c.type + "'";
        EXPECT_EQ(Run("pb.option 'int64_as_string' local t = pb.decode(" + type + ", bytes) local ok = same(t, pb.decode(" +
                      type + ", pb.encode(" + type + ", " + c.lua + "))) and same(t, pb.decode(" + type +
                      ", pb.encode(" + type + ", t))) pb.option 'int64_as_number' return ok"),
                  (Results{"true"}))
            << c.type;
    }
    // Zeros of proto3 fields without presence stay off the wire, as libprotobuf
    // leaves them; a negative zero is no zero there.
    const struct {
        const char* lua;
        const char* text;
    } zeros[] = {
        {"{i32 = 0, u64 = '#0', text = '', data = '', flag = false, color = 'RED', fl = 0, db = 0}",
         "i32: 0 u64: 0 text: '' data: '' flag: false color: RED fl: 0 db: 0"},
        {"{db = -0.0, fl = -0.0}", "db: -0 fl: -0"},
        {"{word = ''}", "word: ''"},  // a oneof member is sent whatever its value
        {"{spot = {x = 0}}", "spot { x: 0 }"},
    };
    const gpb::Descriptor* all = pool.FindMessageTypeByName("game.All");
    for (const auto& c : zeros) {
        std::unique_ptr<gpb::Message> expected(factory.GetPrototype(all)->New());
        ASSERT_TRUE(gpb::TextFormat::ParseFromString(c.text, expected.get())) << c.text;
        Run(std::string("bytes = pb.encode('game.All', ") + c.lua + ")");
        EXPECT_EQ(GetString("bytes"), expected->SerializeAsString()) << c.lua;
    }
    // The packing on the wire follows the schema: proto2 "plain" one tag per value.
    Run("bytes = pb.encode('old.Legacy', {id = 0, plain = {1, 2}, packed = {3, 4}})");
    EXPECT_EQ(GetString("bytes"), std::string("\x20\x00\x28\x01\x28\x02\x32\x02\x03\x04", 10));
}

TEST_F(PbLibraryTest, SixtyFourBitIntegersFollowTheOption) {
    const struct {
        const char* option;
        const char* value;
        const char* decoded;
    } cases[] = {
        {"int64_as_number", "i64 = '#9007199254740993'", "9.007199254741e+15 number"},
        {"int64_as_number", "u64 = '#18446744073709551615'", "1.844674407371e+19 number"},
        {"int64_as_string", "i64 = 9007199254740992", "9.007199254741e+15 number"},
        {"int64_as_string", "i64 = '#9007199254740993'", "#9007199254740993 string"},
        {"int64_as_string", "sf64 = '#-9223372036854775808'", "#-9223372036854775808 string"},
        {"int64_as_string", "u64 = '#18446744073709551615'", "#18446744073709551615 string"},
        {"int64_as_string", "f64 = '#0xFFFFFFFFFFFFFFFF'", "#18446744073709551615 string"},
        {"int64_as_string", "i64 = -42", "-42 number"},
        {"int64_as_hexstring", "u64 = '#18446744073709551615'", "#0xFFFFFFFFFFFFFFFF string"},
        {"int64_as_hexstring", "s64 = '#-9223372036854775808'", "#-0x8000000000000000 string"},
        {"int64_as_hexstring", "i64 = 255", "255 number"},
    };
    for (const auto& c : cases) {
        std::string value = c.value;
        const std::string field = value.substr(0, value.find(' '));
        EXPECT_EQ(Run(std::string("pb.option '") + c.option + "' local v = pb.decode('game.All', pb.encode('game.All', {" +
                      c.value + "}))." + field + " return tostring(v) .. ' ' .. type(v)"),
                  (Results{c.decoded}))
            << c.option << " " << c.value;
    }
}

TEST_F(PbLibraryTest, DefaultsFollowTheSyntaxAndTheOption) {
    const struct {
        const char* chunk;
        const char* shown;
    } cases[] = {
        // proto3: the zeros of every singular field outside a oneof
        {"return pb.decode('game.All', '')",
         "{color=RED,data=,db=0,f32=0,f64=0,fl=0,flag=false,i32=0,i64=0,s32=0,s64=0,sf32=0,sf64=0,text=,u32=0,u64=0}"},
        {"pb.option 'no_default_values' return pb.decode('game.All', '')", "{}"},
        // proto2: only what was sent, unless asked for
        {"return pb.decode('old.Legacy', pb.encode('old.Legacy', {id = 3}))", "{id=3}"},
        {"pb.option 'use_default_values' return pb.decode('old.Legacy', pb.encode('old.Legacy', {id = 3}))",
         "{id=3,kind=TWO,level=7,ratio=0,title=hero}"},
        {"return pb.defaults('.old.Legacy', {level = 1, other = true})",
         "{id=0,kind=TWO,level=1,other=true,ratio=0,title=hero}"},
        {"return pb.decode('game.Point', pb.encode('game.Point', {x = 1}), {y = 5, z = 6})", "{x=1,y=0,z=6}"},
        {"pb.option 'enum_as_value' return pb.defaults('old.Legacy')", "{id=0,kind=2,level=7,ratio=0,title=hero}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run("return show((function() " + std::string(c.chunk) + " end)())"),
                                          (Results{c.shown}))
                                    << c.chunk;
}

TEST_F(PbLibraryTest, DecodingSkipsUnknownFields) {
    // game.Point's fields 1 and 2 around 99 (a varint) and 100 (bytes), which it does not have.
    SetString("bytes", std::string("\x08\x05\x98\x06\x01\xa2\x06\x02hi\x10\x07", 12));
    EXPECT_EQ(Run("pb.option 'no_default_values' return show(pb.decode('game.Point', bytes))"),
              (Results{"{x=5,y=7}"}));
    // A proto2 enum's number without a name is an unknown field too.
    SetString("bytes", std::string("\x18\x05\x20\x01", 4));
    EXPECT_EQ(Run("return show(pb.decode('old.Legacy', bytes))"), (Results{"{id=1}"}));
}

TEST_F(PbLibraryTest, BadValuesAndBytesAreScriptErrorsThatLogNothing) {
    ScopedCapture log;
    const struct {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"pb.encode('game.Nope', {})", "type 'game.Nope' does not exist"},
        {"pb.decode('game.Color', '')", "type 'game.Color' does not exist"},
        {"pb.encode('game.All', 5)", "table expected, got number"},
        {"pb.encode('game.All', {i32 = 'x'})", "field 'game.All.i32': number expected, got string"},
        {"pb.encode('game.All', {i32 = 2^31})", "field 'game.All.i32': integer out of range"},
        {"pb.encode('game.All', {u32 = -1})", "field 'game.All.u32': integer out of range"},
        {"pb.encode('game.All', {i32 = 1.5})", "number has no integer representation"},
        {"pb.encode('game.All', {i64 = '#9223372036854775808'})", "integer '#9223372036854775808' out of range"},
        {"pb.encode('game.All', {u64 = '#-1'})", "integer '#-1' out of range"},
        {"pb.encode('game.All', {u64 = '#18446744073709551616'})", "malformed integer"},
        {"pb.encode('game.All', {i64 = '#12x'})", "malformed integer '#12x'"},
        {"pb.encode('game.All', {text = {}})", "field 'game.All.text': string expected, got table"},
        {"pb.encode('game.All', {flag = 1})", "boolean expected, got number"},
        {"pb.encode('game.All', {point = 5})", "field 'game.All.point': table expected, got number"},
        {"pb.encode('game.All', {packed = 5})", "field 'game.All.packed': table expected, got number"},
        {"pb.encode('game.All', {packed = {1, 'x'}})", "number expected, got string"},
        {"pb.encode('game.All', {counts = {a = 'x'}})", "field 'game.All.CountsEntry.value': number expected"},
        {"pb.encode('game.All', {places = {x = {}}})", "field 'game.All.PlacesEntry.key': number expected"},
        {"pb.encode('game.All', {color = 'PURPLE'})", "no value 'PURPLE' in enum game.Color"},
        {"local t = {} t.next = t pb.encode('game.Node', t)", "message nesting too deep"},
        {"pb.decode('game.All', '\\255\\255\\255')", "malformed message of type 'game.All'"},
        {"pb.decode('game.All', pb.encode('game.All', {point = {x = 1}}):sub(1, -2))", "malformed message"},
        {"pb.decode('game.All', '\\114\\1\\255')", "invalid UTF-8"},  // field 14, proto3 string
        {"pb.encode('game.All', {text = '\\255'})", "invalid UTF-8"},
        {"pb.decode('game.All', '', 5)", "table expected, got number"},
        {"pb.option 'bogus'", "unknown option 'bogus'"},
    };
    for (const auto& c : cases) EXPECT_THAT(ErrorOf(c.chunk), HasSubstr(c.error)) << c.chunk;
    EXPECT_THAT(log->Texts(), testing::IsEmpty());
    // Still usable afterwards.
    EXPECT_EQ(Run("return pb.decode('game.Point', pb.encode('game.Point', {x = 2})).x"), (Results{"2"}));
}

// A finalizer may run while pb makes a Lua value and call pb itself: the
// nested call neither spoils the outer one nor frees what it uses.
TEST_F(PbLibraryTest, CallsFromFinalizersInsideACallAreSafe) {
    EXPECT_EQ(Run(R"(
        local nested, refused, armed = 0, 0, 0
        local function arm()
          if armed >= 400 then return end
          armed = armed + 1
          local proxy = newproxy(true)
          getmetatable(proxy).__gc = function()
            nested = nested + #pb.encode("game.Point", {x = 1}) + pb.decode("game.Point", "\8\1").x
            if not pcall(pb.load, game_pb) then refused = refused + 1 end
            if not pcall(pb.clear, "game.Nothing") then refused = refused + 1 end
            arm()
          end
        end
        arm()
        collectgarbage("setpause", 0)
        collectgarbage("setstepmul", 10000)
        local same = true
        for i = 1, 300 do
          local t = pb.decode("game.All", pb.encode("game.All", {text = "abc", points = {{x = i}}, counts = {a = i}}))
          same = same and t.points[1].x == i and t.counts.a == i and t.text == "abc"
        end
        collectgarbage("setpause", 200)
        collectgarbage("setstepmul", 200)
        return same, nested > 0, refused > 0)"),
              (Results{"true", "true", "true"}));
}

// proto3 scalars are built with presence, for speed: none of it shows, even
// where names would clash with the oneofs that carry it.
TEST_F(PbLibraryTest, Proto3PresenceStaysOutOfSight) {
    SetString("clash", SetOf({Parse("clash.proto", "syntax = 'proto3'; message N { int32 x = 1; int32 X_x = 2; "
                                                   "enum E { _x = 0; } oneof o { int32 y = 4; } }")}));
    EXPECT_EQ(Run("assert(pb.load(clash)) return select('#', pb.field('N', 'x')), select('#', pb.field('N', 'y')), "
                  "show(pb.decode('N', pb.encode('N', {x = 1, X_x = 0, y = 0})))"),
              (Results{"5", "7", "{X_x=0,o=y,x=1,y=0}"}));
    // A zero another encoder sent is there when defaults are not filled in.
    EXPECT_EQ(Run("pb.option 'no_default_values' return show(pb.decode('N', '\\8\\0'))"), (Results{"{x=0}"}));
}

TEST_F(PbLibraryTest, DescribesTypesFieldsAndEnums) {
    const struct {
        const char* chunk;
        Results results;
    } cases[] = {
        {"return pb.type('game.All')", {".game.All", "All", "message"}},
        {"return pb.type('.game.All.CountsEntry')", {".game.All.CountsEntry", "CountsEntry", "map"}},
        {"return pb.type('game.Color')", {".game.Color", "Color", "enum"}},
        {"return pb.type('game.Nope')", {"nil"}},
        {"return pb.field('game.All', 'i64')", {"i64", "2", "int64", "nil", "optional"}},
        {"return pb.field('game.All', 'packed')", {"packed", "18", "int32", "nil", "packed"}},
        {"return pb.field('game.All', 'points')", {"points", "20", ".game.Point", "nil", "repeated"}},
        {"return pb.field('game.All', 'spot')", {"spot", "24", ".game.Point", "nil", "optional", "choice", "1"}},
        {"return pb.field('old.Legacy', 'kind')", {"kind", "3", ".old.Kind", "TWO", "optional"}},
        {"return pb.field('old.Legacy', 'id')", {"id", "4", "int32", "nil", "required"}},
        {"return pb.field('old.Legacy', 'plain')", {"plain", "5", "int32", "nil", "repeated"}},
        {"return pb.field('game.All', 'nope')", {"nil"}},
        {"return pb.enum('game.Color', 'BLUE'), pb.enum('.game.Color', 1), pb.enum('game.Color', 9), "
         "pb.enum('game.Nope', 1)",
         {"2", "GREEN", "nil", "nil"}},
        {"local names = {} for name, number in pb.fields('game.Point') do names[#names + 1] = name .. number end "
         "return table.concat(names, ' ')",
         {"x1 y2"}},
        {"local seen = {} for name, base, kind in pb.types() do seen[#seen + 1] = name .. '/' .. kind end "
         "table.sort(seen) return table.concat(seen, ' ')",
         {".game.All.CountsEntry/map .game.All.PaintsEntry/map .game.All.PlacesEntry/map .game.All/message "
          ".game.Color/enum .game.Node/message .game.Point/message .old.Kind/enum .old.Legacy/message"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.chunk), c.results) << c.chunk;
}

TEST_F(PbLibraryTest, LoadingKeepsReplacesAndRefusesFiles) {
    // The same file again changes nothing.
    EXPECT_EQ(Run("local ok, at = pb.load(game_pb) return ok, at == #game_pb"), (Results{"true", "true"}));
    EXPECT_EQ(Run("local n = 0 for _ in pb.types() do n = n + 1 end return n"), (Results{"9"}));

    // A changed file replaces the earlier one.
    SetString("changed", SetOf({Parse("game.proto", "syntax = 'proto3'; package game; message Point { int32 z = 3; }")}));
    EXPECT_EQ(Run("assert(pb.load(changed)) return pb.type('game.All'), pb.field('game.Point', 'z')"),
              (Results{"nil", "z", "3", "int32", "nil", "optional"}));
    Run("assert(pb.load(game_pb))");

    // Refused sets leave what was loaded.
    const std::string broken = SetOf({Parse("bad.proto", "syntax = 'proto3'; message Bad { Missing m = 1; }")});
    const std::string orphan = SetOf({Parse("orphan.proto", "syntax = 'proto3'; import 'gone.proto'; message O {}")});
    const std::string clash = SetOf({Parse("clash.proto", "syntax = 'proto3'; package game; message Point {}")});
    const std::string twice = SetOf({Parse("a.proto", "syntax = 'proto3'; message A {}"),
                                     Parse("b.proto", "syntax = 'proto3'; message B { Missing m = 1; }")});
    const struct {
        std::string set;
        std::string position;
        const char* why;
    } refused[] = {
        {"\x0a\x05\x01", "0", "truncated"},
        {"\xff\xff\xff", "0", "malformed descriptor set"},
        {"\x0a\x02\x08\x01\x0a", "4", "truncated"},
        {broken, "0", "\"Missing\" is not defined"},
        {orphan, "0", "gone.proto"},
        {clash, "0", "Point"},
        {twice, std::to_string(SetOf({Parse("a.proto", "syntax = 'proto3'; message A {}")}).size()),
         "Missing"},
    };
    ScopedCapture log;
    for (const auto& c : refused) {
        SetString("set", c.set);
        const Results results = Run("return pb.load(set)");
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(results[0], "false");
        EXPECT_EQ(results[1], c.position) << results[2];
        EXPECT_THAT(results[2], HasSubstr(c.why));
    }
    // libprotobuf takes a file name that is not UTF-8, and says so to no one.
    SetString("set", "\x0a\x03\x0a\x01\xff");
    EXPECT_EQ(Run("return pb.load(set)"), (Results{"true", "5"}));
    EXPECT_THAT(log->Texts(), testing::IsEmpty());
    EXPECT_EQ(Run("return pb.type('A'), pb.decode('game.Point', pb.encode('game.Point', {x = 4})).x"),
              (Results{"nil", "4"}));
}

TEST_F(PbLibraryTest, ClearingForgetsTypesUntilTheyLoadAgain) {
    EXPECT_EQ(Run("pb.clear('game.Point') return pb.type('game.Point'), pb.type('game.All')"),
              (Results{"nil", ".game.All", "All", "message"}));
    EXPECT_THAT(ErrorOf("pb.encode('.game.Point', {})"), HasSubstr("type '.game.Point' does not exist"));
    EXPECT_EQ(Run("assert(pb.load(game_pb)) return pb.type('game.Point')"), (Results{".game.Point", "Point", "message"}));
    EXPECT_EQ(Run("pb.clear() local n = 0 for _ in pb.types() do n = n + 1 end return n, pb.type('game.All')"),
              (Results{"0", "nil"}));
    EXPECT_EQ(Run("assert(pb.load(game_pb)) return pb.decode('game.Point', pb.encode('game.Point', {y = 1})).y"),
              (Results{"1"}));
}

}  // namespace
}  // namespace host::platform
