// libFuzzer on pb.decode through a real script state. The schema, built here
// once, has every kind of field; the first byte of the input picks the type
// and the options, and with its top bit set the rest is a descriptor set
// given to pb.load instead. Script errors are expected; what the fuzzer
// looks for is a crash, a leak or undefined behaviour.
#include <lua.hpp>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pb/PbLibrary.h"

namespace {

const char* const kGame = R"(
name: "game.proto" package: "game" syntax: "proto3"
enum_type { name: "Color" value { name: "RED" number: 0 } value { name: "BLUE" number: 1 } }
message_type {
  name: "Node"
  field { name: "i32" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
  field { name: "i64" number: 2 label: LABEL_OPTIONAL type: TYPE_INT64 }
  field { name: "u32" number: 3 label: LABEL_OPTIONAL type: TYPE_UINT32 }
  field { name: "u64" number: 4 label: LABEL_OPTIONAL type: TYPE_UINT64 }
  field { name: "s32" number: 5 label: LABEL_OPTIONAL type: TYPE_SINT32 }
  field { name: "s64" number: 6 label: LABEL_OPTIONAL type: TYPE_SINT64 }
  field { name: "f32" number: 7 label: LABEL_OPTIONAL type: TYPE_FIXED32 }
  field { name: "f64" number: 8 label: LABEL_OPTIONAL type: TYPE_FIXED64 }
  field { name: "sf32" number: 9 label: LABEL_OPTIONAL type: TYPE_SFIXED32 }
  field { name: "sf64" number: 10 label: LABEL_OPTIONAL type: TYPE_SFIXED64 }
  field { name: "fl" number: 11 label: LABEL_OPTIONAL type: TYPE_FLOAT }
  field { name: "db" number: 12 label: LABEL_OPTIONAL type: TYPE_DOUBLE }
  field { name: "flag" number: 13 label: LABEL_OPTIONAL type: TYPE_BOOL }
  field { name: "text" number: 14 label: LABEL_OPTIONAL type: TYPE_STRING }
  field { name: "data" number: 15 label: LABEL_OPTIONAL type: TYPE_BYTES }
  field { name: "color" number: 16 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".game.Color" }
  field { name: "next" number: 17 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Node" }
  field { name: "packed" number: 18 label: LABEL_REPEATED type: TYPE_SINT64 }
  field { name: "names" number: 19 label: LABEL_REPEATED type: TYPE_STRING }
  field { name: "children" number: 20 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".game.Node" }
  field { name: "colors" number: 21 label: LABEL_REPEATED type: TYPE_ENUM type_name: ".game.Color" }
  field { name: "byName" number: 22 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".game.Node.ByNameEntry" }
  field { name: "byId" number: 23 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".game.Node.ByIdEntry" }
  field { name: "word" number: 24 label: LABEL_OPTIONAL type: TYPE_STRING oneof_index: 0 }
  field { name: "leaf" number: 25 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Node" oneof_index: 0 }
  nested_type {
    name: "ByNameEntry" options { map_entry: true }
    field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".game.Node" }
  }
  nested_type {
    name: "ByIdEntry" options { map_entry: true }
    field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".game.Color" }
  }
  oneof_decl { name: "choice" }
}
)";

const char* const kLegacy = R"(
name: "legacy.proto" package: "old" syntax: "proto2"
enum_type { name: "Kind" value { name: "ONE" number: 1 } value { name: "TWO" number: 2 } }
message_type {
  name: "Legacy"
  field { name: "level" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 default_value: "7" }
  field { name: "title" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING default_value: "hero" }
  field { name: "kind" number: 3 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".old.Kind" default_value: "TWO" }
  field { name: "id" number: 4 label: LABEL_REQUIRED type: TYPE_UINT64 }
  field { name: "plain" number: 5 label: LABEL_REPEATED type: TYPE_INT32 }
  field { name: "packed" number: 6 label: LABEL_REPEATED type: TYPE_FIXED32 options { packed: true } }
  field { name: "self" number: 7 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".old.Legacy" }
  field { name: "text" number: 8 label: LABEL_OPTIONAL type: TYPE_STRING }
}
)";

// Decodes, and encodes and decodes again what came out; with the top bit of
// the flags, loads the data as a schema and looks through its types.
const char* const kScript = R"(
local pb = require "pb"
local types = {"game.Node", ".old.Legacy", "game.Node.ByIdEntry", "game.Color"}
local int64s = {"int64_as_number", "int64_as_string", "int64_as_hexstring", "int64_as_number"}
local defaults = {"auto_default_values", "use_default_values", "no_default_values", "auto_default_values"}
function fuzz(flags, data)
  pb.option(int64s[flags % 4 + 1])
  pb.option(defaults[math.floor(flags / 4) % 4 + 1])
  pb.option(math.floor(flags / 16) % 2 == 0 and "enum_as_name" or "enum_as_value")
  if flags >= 128 then
    if pb.load(data) then
      for name in pb.types() do
        pb.type(name)
        for field in pb.fields(name) do pb.field(name, field) end
        pb.enum(name, 0)
        pcall(pb.defaults, name)
        pcall(pb.decode, name, data)
      end
    end
    return
  end
  local name = types[math.floor(flags / 32) % 4 + 1]
  local t = pb.decode(name, data)
  pb.decode(name, pb.encode(name, t))
end
)";

std::string SchemaSet() {
    google::protobuf::FileDescriptorSet set;
    for (const char* file : {kGame, kLegacy})
        if (!google::protobuf::TextFormat::ParseFromString(file, set.add_file())) std::abort();
    return set.SerializeAsString();
}

// A state of its own for each input, closed after it: the leak checker cannot
// follow the tagged pointers of LuaJIT's values, but whatever the library
// still holds once its state is closed is a leak.
lua_State* Start(const std::string& schema) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, &luaopen_pb);
    lua_setfield(L, -2, "pb");
    lua_pop(L, 2);
    if (luaL_dostring(L, kScript) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_getglobal(L, "require");
    lua_pushstring(L, "pb");
    lua_call(L, 1, 1);
    lua_getfield(L, -1, "load");
    lua_pushlstring(L, schema.data(), schema.size());
    lua_call(L, 1, 1);
    if (!lua_toboolean(L, -1)) std::abort();
    lua_settop(L, 0);
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string schema = SchemaSet();
    if (size == 0) return 0;
    lua_State* L = Start(schema);
    lua_getglobal(L, "fuzz");
    lua_pushnumber(L, data[0]);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), size - 1);
    lua_pcall(L, 2, 0, 0);
    lua_close(L);
    return 0;
}
