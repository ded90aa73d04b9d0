// pb against cjson: a player record of 20 fields (numbers, strings, a
// double, a boolean, an enum, a nested message, a repeated number) encoded
// and decoded from a script, the same loop over each library.
#include "Ratio.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <stdexcept>
#include <string>

#include "platform/pb/PbLibrary.h"

extern "C" int luaopen_cjson(lua_State* L);

namespace host::bench {
namespace {

namespace gpb = google::protobuf;
constexpr int kRounds = 10'000;

const char* const kSchema = R"(
syntax = "proto3";
package bench;
enum Kind { NONE = 0; WARRIOR = 1; MAGE = 2; }
message Position { int32 x = 1; int32 y = 2; }
message Player {
  int32 id = 1; int32 level = 2; int64 exp = 3; uint32 gold = 4; int32 hp = 5; int32 mp = 6;
  string name = 7; string guild = 8; string title = 9; double ratio = 10; bool online = 11;
  Kind kind = 12; Position position = 13; repeated int32 items = 14; int32 strength = 15;
  int32 agility = 16; int32 vitality = 17; string motto = 18; uint32 rank = 19; int32 server = 20;
}
)";

std::string DescriptorSet() {
    struct Errors : gpb::io::ErrorCollector {
        void AddError(int, int, const std::string& message) override { throw std::runtime_error(message); }
    } errors;
    gpb::io::ArrayInputStream input(kSchema, static_cast<int>(std::char_traits<char>::length(kSchema)));
    gpb::io::Tokenizer tokenizer(&input, &errors);
    gpb::compiler::Parser parser;
    parser.RecordErrorsTo(&errors);
    gpb::FileDescriptorSet set;
    gpb::FileDescriptorProto* file = set.add_file();
    parser.Parse(&tokenizer, file);
    file->set_name("bench.proto");
    return set.SerializeAsString();
}

struct Codecs {
    Codecs() : L(luaL_newstate()) {
        luaL_openlibs(L);
        luaopen_pb(L);
        lua_setglobal(L, "pb");
        luaopen_cjson(L);
        lua_setglobal(L, "cjson");
        const std::string schema = DescriptorSet();
        lua_pushlstring(L, schema.data(), schema.size());
        lua_setglobal(L, "schema");
        Run(R"(assert(pb.load(schema))
               local player = {id = 1001, level = 57, exp = 123456789, gold = 99000, hp = 830, mp = 410,
                               name = "Aria", guild = "Night Owls", title = "Dragon Slayer", ratio = 0.875,
                               online = true, kind = "MAGE", position = {x = 120, y = -45},
                               items = {3, 14, 15, 92, 65, 35}, strength = 18, agility = 22, vitality = 15,
                               motto = "Fortune favours the bold", rank = 12, server = 7}
               function pbRounds(n)
                 local encode, decode = pb.encode, pb.decode
                 for i = 1, n do decode("bench.Player", encode("bench.Player", player)) end
               end
               function jsonRounds(n)
                 local encode, decode = cjson.encode, cjson.decode
                 for i = 1, n do decode(encode(player)) end
               end)");
    }
    ~Codecs() { lua_close(L); }

    void Run(const char* chunk) {
        if (luaL_dostring(L, chunk) != 0) throw std::runtime_error(lua_tostring(L, -1));
    }

    void Rounds(benchmark::State& state, const char* function) {
        const std::string call = std::string(function) + "(" + std::to_string(kRounds) + ")";
        Run(call.c_str());  // warm: the loop runs compiled
        for (auto _ : state) Run(call.c_str());
    }

    lua_State* L;
};

void PbRounds(benchmark::State& state) { Codecs().Rounds(state, "pbRounds"); }
void JsonRounds(benchmark::State& state) { Codecs().Rounds(state, "jsonRounds"); }

BENCHMARK(PbRounds)->Name("pb.encode+decode x10k")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(JsonRounds)->Name("cjson.encode+decode x10k")->UseRealTime()->Unit(benchmark::kMillisecond);
const bool compared = Ratio::Compare("pb.encode+decode x10k", "cjson.encode+decode x10k");

}  // namespace
}  // namespace host::bench
