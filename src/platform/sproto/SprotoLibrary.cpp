#include "platform/sproto/SprotoLibrary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/lua/LuaCall.h"
#include "platform/sproto/SprotoCodec.h"
#include "platform/sproto/SprotoWire.h"

namespace host::platform::sproto {
namespace {

using lua::Guarded;
using SchemaRef = std::shared_ptr<const Schema>;

constexpr const char* kProtoMeta = "sproto.proto";
constexpr const char* kTypeMeta = "sproto.type";
constexpr int kSlots = 16;

// The userdata. Collection and deleteproto only drop the schema, so that a
// box stays valid to look at, whatever a script calls in whatever order.
struct ProtoBox {
    SchemaRef schema;
};
struct TypeBox {
    SchemaRef schema;
    const Type* type;  // nullptr: the content of a "response nil"
};

std::mutex gSlotsMutex;
std::array<SchemaRef, kSlots> gSlots;

template <class Box>
void PushBox(lua_State* L, const char* meta, Box box) {
    new (lua_newuserdata(L, sizeof(Box))) Box(std::move(box));
    luaL_getmetatable(L, meta);
    lua_setmetatable(L, -2);
}

template <class Box>
int Collect(lua_State* L) {
    static_cast<Box*>(lua_touserdata(L, 1))->schema.reset();
    return 0;
}

const SchemaRef& CheckProto(lua_State* L, int index) {
    auto* box = static_cast<ProtoBox*>(luaL_checkudata(L, index, kProtoMeta));
    if (!box->schema) luaL_argerror(L, index, "the proto was deleted");
    return box->schema;
}

const TypeBox& CheckType(lua_State* L, int index) {
    auto* box = static_cast<TypeBox*>(luaL_checkudata(L, index, kTypeMeta));
    if (!box->schema) luaL_argerror(L, index, "the type was collected");
    return *box;
}

int CheckSlot(lua_State* L, int index) {
    const lua_Integer slot = luaL_checkinteger(L, index);
    luaL_argcheck(L, slot >= 0 && slot < kSlots, index, "slot out of range [0, 15]");
    return static_cast<int>(slot);
}

void PushType(lua_State* L, const SchemaRef& schema, int index) {
    if (index < 0) return lua_pushnil(L);
    PushBox(L, kTypeMeta, TypeBox{schema, &schema->Types()[static_cast<size_t>(index)]});
}

// Encodes Lua tables by the schema, reading each field by its name.
class Encoder {
public:
    Encoder(lua_State* L, const Schema& schema) : L(L), mSchema(schema) {}

    // The table at the absolute index as a struct of `type`.
    std::string Struct(const Type& type, int table, int depth) {
        if (depth > kMaxDepth)
            throw SprotoError(type.name + ": tables nested more than " + std::to_string(kMaxDepth) + " deep");
        luaL_checkstack(L, 4, "message nested too deep");
        StructWriter writer;
        for (const Field& field : type.fields) {
            lua_getfield(L, table, field.name.c_str());
            if (!lua_isnil(L, -1)) {
                if (field.array)
                    writer.Data(field.tag, Array(type, field, depth));
                else
                    Value(writer, type, field, depth);
            }
            lua_pop(L, 1);
        }
        return writer.Finish();
    }

private:
    [[noreturn]] static void Fail(const Type& type, const Field& field, const std::string& why) {
        throw SprotoError(type.name + "." + field.name + ": " + why);
    }

    // "integer expected, got string" for the value on top.
    [[noreturn]] void Expected(const Type& type, const Field& field, const char* what) {
        Fail(type, field, std::string(what) + " expected, got " + luaL_typename(L, -1));
    }

    int Table(const Type& type, const Field& field) {
        if (!lua_istable(L, -1)) Expected(type, field, "table");
        return lua_gettop(L);
    }

    const Type& Subtype(const Field& field) const { return mSchema.Types()[static_cast<size_t>(field.type)]; }

    int64_t Integer(const Type& type, const Field& field) {
        if (lua_type(L, -1) != LUA_TNUMBER) Expected(type, field, "integer");
        double value = lua_tonumber(L, -1);
        if (field.scale > 0)
            value = std::round(value * static_cast<double>(field.scale));
        else if (value != std::floor(value))
            Fail(type, field, std::string("integer expected, got ") + lua_tostring(L, -1));
        if (!(value >= -0x1p63 && value < 0x1p63)) Fail(type, field, "the value does not fit 64 bits");
        return static_cast<int64_t>(value);
    }

    double Number(const Type& type, const Field& field) {
        if (lua_type(L, -1) != LUA_TNUMBER) Expected(type, field, "number");
        return lua_tonumber(L, -1);
    }

    bool Boolean(const Type& type, const Field& field) {
        if (!lua_isboolean(L, -1)) Expected(type, field, "boolean");
        return lua_toboolean(L, -1) != 0;
    }

    std::string_view String(const Type& type, const Field& field) {
        if (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER) Expected(type, field, "string");
        size_t size;
        const char* s = lua_tolstring(L, -1, &size);
        return {s, size};
    }

    void Value(StructWriter& writer, const Type& type, const Field& field, int depth) {
        switch (field.kind) {
            case Kind::Integer: return writer.Integer(field.tag, Integer(type, field));
            case Kind::Boolean: return writer.Small(field.tag, Boolean(type, field) ? 1 : 0);
            case Kind::Double: {
                std::string bytes;
                AppendUint64(bytes, std::bit_cast<uint64_t>(Number(type, field)));
                return writer.Data(field.tag, bytes);
            }
            case Kind::String: return writer.Data(field.tag, String(type, field));
            case Kind::Struct: return writer.Data(field.tag, Struct(Subtype(field), Table(type, field), depth + 1));
        }
    }

    std::string Array(const Type& type, const Field& field, int depth) {
        const int table = Table(type, field);
        std::string out;
        if (field.key >= 0) {
            const char* key = mSchema.KeyOf(field).name.c_str();
            for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1)) {
                const int element = Table(type, field);
                lua_getfield(L, element, key);
                if (lua_isnil(L, -1)) Fail(type, field, std::string("a map element without its key '") + key + "'");
                lua_pop(L, 1);
                AppendBlock(out, Struct(Subtype(field), element, depth + 1));
            }
            return out;
        }
        // The elements run from 1 to the first nil, as ipairs sees them.
        std::vector<int64_t> integers;
        for (int i = 1; lua_rawgeti(L, table, i), !lua_isnil(L, -1); ++i) {
            switch (field.kind) {
                case Kind::Integer: integers.push_back(Integer(type, field)); break;
                case Kind::Boolean: out += static_cast<char>(Boolean(type, field) ? 1 : 0); break;
                case Kind::Double:
                    if (out.empty()) out += static_cast<char>(sizeof(double));
                    AppendUint64(out, std::bit_cast<uint64_t>(Number(type, field)));
                    break;
                case Kind::String: AppendBlock(out, String(type, field)); break;
                case Kind::Struct: AppendBlock(out, Struct(Subtype(field), Table(type, field), depth + 1)); break;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (!integers.empty()) {
            const bool narrow =
                std::all_of(integers.begin(), integers.end(), [](int64_t v) { return v == static_cast<int32_t>(v); });
            out += static_cast<char>(narrow ? 4 : 8);
            for (int64_t v : integers) {
                if (narrow)
                    AppendUint32(out, static_cast<uint32_t>(v));
                else
                    AppendUint64(out, static_cast<uint64_t>(v));
            }
        }
        return out;
    }

    lua_State* L;
    const Schema& mSchema;
};

// Builds the Lua tables of a message as it is decoded, one on the stack for
// each struct or array open; the message's own table stays on top.
class LuaSink final : public MessageSink {
public:
    // `into`: the index of a table to fill with the message, or 0 for a new one.
    LuaSink(lua_State* L, const Schema& schema, int into) : L(L), mSchema(schema), mInto(into) {}

    void BeginStruct(const Type& type) override {
        luaL_checkstack(L, 4, "message nested too deep");
        if (mDepth == 0 && mInto != 0)
            lua_pushvalue(L, mInto);
        else
            lua_createtable(L, 0, static_cast<int>(type.fields.size()));
        Open({Frame::Struct, nullptr, 0, nullptr});
    }
    void EndStruct() override { Close(); }
    void Member(const Field& field) override { mFrames[mDepth - 1].field = &field; }
    void BeginArray(const Field& field) override {
        luaL_checkstack(L, 4, "message nested too deep");
        lua_newtable(L);
        if (field.key >= 0)
            Open({Frame::Map, &field, 0, mSchema.KeyOf(field).name.c_str()});
        else
            Open({Frame::Array, &field, 0, nullptr});
    }
    void EndArray() override { Close(); }
    void Integer(int64_t value) override {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        Place();
    }
    void Number(double value) override {
        lua_pushnumber(L, value);
        Place();
    }
    void Boolean(bool value) override {
        lua_pushboolean(L, value);
        Place();
    }
    void String(std::string_view value) override {
        lua_pushlstring(L, value.data(), value.size());
        Place();
    }

private:
    struct Frame {
        enum Kind { Struct, Array, Map } kind;
        const Field* field;  // of a struct: the field whose value comes next
        int count;           // of an array: the elements so far
        const char* key;     // of a map: the name of its key field
    };

    void Open(const Frame& frame) { mFrames.at(mDepth++) = frame; }
    void Close() {
        if (--mDepth > 0) Place();
    }

    // Puts the value on top into the struct or array open below it.
    void Place() {
        Frame& parent = mFrames[mDepth - 1];
        switch (parent.kind) {
            case Frame::Struct: lua_setfield(L, -2, parent.field->name.c_str()); break;
            case Frame::Array: lua_rawseti(L, -2, ++parent.count); break;
            case Frame::Map:
                lua_getfield(L, -1, parent.key);
                lua_insert(L, -2);
                lua_rawset(L, -3);
                break;
        }
    }

    lua_State* L;
    const Schema& mSchema;
    int mInto;
    std::array<Frame, 2 * kMaxDepth + 2> mFrames{};
    size_t mDepth = 0;
};

int NewProto(lua_State* L) {
    size_t size;
    const char* binary = luaL_checklstring(L, 1, &size);
    return Guarded(L, [&] {
        PushBox(L, kProtoMeta, ProtoBox{std::make_shared<const Schema>(Schema::Load({binary, size}))});
        return 1;
    });
}

int DeleteProto(lua_State* L) {
    static_cast<ProtoBox*>(luaL_checkudata(L, 1, kProtoMeta))->schema.reset();
    return 0;
}

int DumpProto(lua_State* L) {
    const SchemaRef& schema = CheckProto(L, 1);
    return Guarded(L, [&] {
        Log::Info(schema->Describe());
        return 0;
    });
}

int QueryType(lua_State* L) {
    const SchemaRef& schema = CheckProto(L, 1);
    size_t size;
    const char* name = luaL_checklstring(L, 2, &size);
    const Type* type = schema->FindType({name, size});
    return Guarded(L, [&] {
        if (type)
            PushBox(L, kTypeMeta, TypeBox{schema, type});
        else
            lua_pushnil(L);
        return 1;
    });
}

// The protocol named or tagged by the argument at `index`.
const Protocol* FindProtocol(lua_State* L, const Schema& schema, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) {
        size_t size;
        const char* name = luaL_checklstring(L, index, &size);
        return schema.FindProtocol(std::string_view(name, size));
    }
    const lua_Number tag = lua_tonumber(L, index);
    const bool valid = tag == std::floor(tag) && tag >= 0 && tag <= INT_MAX;
    return valid ? schema.FindProtocol(static_cast<int64_t>(tag)) : nullptr;
}

int ProtocolOf(lua_State* L) {
    const SchemaRef& schema = CheckProto(L, 1);
    const bool byTag = lua_type(L, 2) == LUA_TNUMBER;
    const Protocol* protocol = FindProtocol(L, *schema, 2);
    if (!protocol) return 0;
    return Guarded(L, [&] {
        if (byTag)
            lua_pushlstring(L, protocol->name.data(), protocol->name.size());
        else
            lua_pushinteger(L, protocol->tag);
        PushType(L, schema, protocol->request);
        if (protocol->confirm)
            PushBox(L, kTypeMeta, TypeBox{schema, nullptr});
        else
            PushType(L, schema, protocol->response);
        return 3;
    });
}

int Encode(lua_State* L) {
    const TypeBox& box = CheckType(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    return Guarded(L, [&] {
        const std::string bytes = box.type ? Encoder(L, *box.schema).Struct(*box.type, 2, 0) : std::string();
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    });
}

int DecodeMessage(lua_State* L) {
    const TypeBox& box = CheckType(L, 1);
    size_t size;
    const char* bytes = luaL_checklstring(L, 2, &size);
    const bool fill = !lua_isnoneornil(L, 3);
    if (fill) luaL_checktype(L, 3, LUA_TTABLE);
    if (!box.type) return 0;
    lua_settop(L, 3);
    return Guarded(L, [&] {
        LuaSink sink(L, *box.schema, fill ? 3 : 0);
        const size_t used = Decode(*box.schema, *box.type, {bytes, size}, sink);
        lua_pushnumber(L, static_cast<lua_Number>(used));
        return 2;
    });
}

template <std::string (*Transform)(std::string_view)>
int Packing(lua_State* L) {
    size_t size;
    const char* bytes = luaL_checklstring(L, 1, &size);
    return Guarded(L, [&] {
        const std::string out = Transform({bytes, size});
        lua_pushlstring(L, out.data(), out.size());
        return 1;
    });
}

int SaveProto(lua_State* L) {
    const SchemaRef& schema = CheckProto(L, 1);
    const int slot = CheckSlot(L, 2);
    const std::lock_guard lock(gSlotsMutex);
    gSlots[static_cast<size_t>(slot)] = schema;
    return 0;
}

int LoadProto(lua_State* L) {
    const int slot = CheckSlot(L, 1);
    return Guarded(L, [&] {
        SchemaRef schema;
        {
            const std::lock_guard lock(gSlotsMutex);
            schema = gSlots[static_cast<size_t>(slot)];
        }
        if (!schema) throw SprotoError("no proto saved in slot " + std::to_string(slot));
        PushBox(L, kProtoMeta, ProtoBox{std::move(schema)});
        return 1;
    });
}

int Default(lua_State* L) {
    const TypeBox& box = CheckType(L, 1);
    if (!box.type) return 0;
    lua_createtable(L, 0, static_cast<int>(box.type->fields.size()));
    for (const Field& field : box.type->fields) {
        if (field.array || field.kind == Kind::Struct)
            lua_newtable(L);
        else if (field.kind == Kind::Boolean)
            lua_pushboolean(L, false);
        else if (field.kind == Kind::String)
            lua_pushliteral(L, "");
        else
            lua_pushnumber(L, 0);
        lua_setfield(L, -2, field.name.c_str());
    }
    return 1;
}

constexpr luaL_Reg kFunctions[] = {{"newproto", NewProto},    {"deleteproto", DeleteProto}, {"dumpproto", DumpProto},
                                   {"querytype", QueryType},  {"protocol", ProtocolOf},     {"encode", Encode},
                                   {"decode", DecodeMessage}, {"pack", Packing<Pack>},      {"unpack", Packing<Unpack>},
                                   {"saveproto", SaveProto},  {"loadproto", LoadProto},     {"default", Default},
                                   {nullptr, nullptr}};

template <class Box>
void NewMetatable(lua_State* L, const char* name) {
    luaL_newmetatable(L, name);
    lua_pushcfunction(L, &Collect<Box>);
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, false);  // scripts cannot reach __gc
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
}

}  // namespace
}  // namespace host::platform::sproto

extern "C" int luaopen_sproto_core(lua_State* L) {
    using namespace host::platform::sproto;
    NewMetatable<ProtoBox>(L, kProtoMeta);
    NewMetatable<TypeBox>(L, kTypeMeta);
    lua_newtable(L);
    luaL_register(L, nullptr, kFunctions);
    return 1;
}
