#include "platform/pb/PbLibrary.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include <google/protobuf/arena.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "platform/pb/PbSchema.h"

// The functions here report errors by throwing PbError; Protected turns it
// into a script error once every C++ frame has unwound.
namespace host::platform::pb {
namespace {

using gpb::FieldDescriptor;
using gpb::Reflection;

enum class EnumMode { Name, Value };
enum class Int64Mode { Number, String, HexString };
enum class DefaultsMode { Auto, Use, None };

// Deeper tables are taken for a table that contains itself.
constexpr int kMaxDepth = 100;
// Every integer up to this magnitude is a double.
constexpr uint64_t kExactDoubles = uint64_t{1} << 53;

// Bytes of the arena's first block, kept across calls.
constexpr size_t kArenaBlock = 64 * 1024;

struct Library {
    explicit Library(lua_State* L) : schema(L), block(new char[kArenaBlock]), arena(ArenaOptions(block.get())) {}

    static gpb::ArenaOptions ArenaOptions(char* block) {
        gpb::ArenaOptions options;
        options.initial_block = block;
        options.initial_block_size = kArenaBlock;
        return options;
    }

    Schema schema;
    EnumMode enums = EnumMode::Name;
    Int64Mode int64s = Int64Mode::Number;
    DefaultsMode defaults = DefaultsMode::Auto;
    std::string bytes;  // the last encoded message; its capacity is kept
    std::unique_ptr<char[]> block;
    // Each call's message lives here: making it there and dropping it all at
    // once costs less than clearing a kept one field by field.
    gpb::Arena arena;
    // Calls under way. A finalizer that runs while a call makes a Lua value
    // may call pb again; such a nested call takes a message and bytes of its
    // own and may not load or clear, which would free what the outer one uses.
    int calls = 0;
};

Library& Of(lua_State* L) { return *static_cast<Library*>(lua_touserdata(L, lua_upvalueindex(1))); }

class CallDepth {
public:
    explicit CallDepth(Library& library) : mLibrary(library) { ++mLibrary.calls; }
    ~CallDepth() { --mLibrary.calls; }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;

private:
    Library& mLibrary;
};

template <lua_CFunction F>
int Protected(lua_State* L) {
    try {
        const CallDepth depth(Of(L));
        return F(L);
    } catch (const std::exception& e) {
        luaL_where(L, 1);
        lua_pushstring(L, e.what());
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// The message of an encode or a decode, and the bytes of an encode: on the
// library's arena and in its buffer for an outermost call, else its own.
class CallMessage {
public:
    CallMessage(Library& library, const TypeInfo& type) : mLibrary(library), mOutermost(library.calls == 1) {
        if (mOutermost)
            mMessage = type.prototype->New(&library.arena);
        else
            mOwn.reset(mMessage = type.prototype->New());
    }
    ~CallMessage() {
        if (mOutermost) mLibrary.arena.Reset();
    }
    CallMessage(const CallMessage&) = delete;
    CallMessage& operator=(const CallMessage&) = delete;

    gpb::Message& operator*() const { return *mMessage; }
    std::string& Bytes() { return mOutermost ? mLibrary.bytes : mOwnBytes; }

private:
    Library& mLibrary;
    bool mOutermost;
    gpb::Message* mMessage;
    std::unique_ptr<gpb::Message> mOwn;
    std::string mOwnBytes;
};

void RefuseNested(const Library& library) {
    if (library.calls > 1) throw PbError("cannot load or clear schemas from inside another pb call");
}

[[noreturn]] void Fail(const FieldDescriptor* field, const std::string& why) {
    throw PbError("field '" + field->full_name() + "': " + why);
}

[[noreturn]] void WrongKind(lua_State* L, const FieldDescriptor* field, const char* expected, int value) {
    Fail(field, std::string(expected) + " expected, got " + luaL_typename(L, value));
}

std::string TypeArgument(lua_State* L, int index) {
    size_t length = 0;
    const char* name = lua_tolstring(L, index, &length);
    return name ? std::string(name, length) : std::string("(") + luaL_typename(L, index) + ")";
}

TypeInfo* CheckType(lua_State* L, Schema& schema, int session, int index) {
    if (TypeInfo* type = schema.FindType(L, session, index)) return type;
    throw PbError("type '" + TypeArgument(L, index) + "' does not exist");
}

// "#123", "#-123", "#0x7B", "#-0x7B": a 64-bit integer that a double cannot carry.
bool ParseIntegerString(const char* s, size_t length, bool& negative, uint64_t& magnitude) {
    const char* end = s + length;
    if (s == end || *s++ != '#') return false;
    negative = s != end && *s == '-';
    if (negative) ++s;
    unsigned base = 10;
    if (end - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    if (s == end) return false;
    magnitude = 0;
    for (; s != end; ++s) {
        unsigned digit;
        if (*s >= '0' && *s <= '9')
            digit = static_cast<unsigned>(*s - '0');
        else if (base == 16 && *s >= 'a' && *s <= 'f')
            digit = static_cast<unsigned>(*s - 'a' + 10);
        else if (base == 16 && *s >= 'A' && *s <= 'F')
            digit = static_cast<unsigned>(*s - 'A' + 10);
        else
            return false;
        if (digit >= base || magnitude > (UINT64_MAX - digit) / base) return false;
        magnitude = magnitude * base + digit;
    }
    return true;
}

// The value at `index` as an integer of `bits` bits (32 or 64), in two's complement.
uint64_t ToInteger(lua_State* L, const FieldDescriptor* field, int index, bool isSigned, int bits) {
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t length = 0;
        const char* s = lua_tolstring(L, index, &length);
        bool negative = false;
        uint64_t magnitude = 0;
        if (length > 0 && s[0] == '#') {
            if (!ParseIntegerString(s, length, negative, magnitude))
                Fail(field, "malformed integer '" + std::string(s, length) + "'");
            const uint64_t highest = bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
            const uint64_t limit = !isSigned ? highest : (highest >> 1) + (negative ? 1 : 0);
            if ((negative && !isSigned && magnitude != 0) || magnitude > limit)
                Fail(field, "integer '" + std::string(s, length) + "' out of range");
            return negative ? uint64_t{0} - magnitude : magnitude;
        }
    }
    if (!lua_isnumber(L, index)) WrongKind(L, field, "number", index);
    const double n = lua_tonumber(L, index);
    const double top = bits == 64 ? (isSigned ? 0x1p63 : 0x1p64) : (isSigned ? 0x1p31 : 0x1p32);
    if (!(n < top && n >= (isSigned ? -top : 0.0)))
        Fail(field, n == n ? "integer out of range" : "number has no integer representation");
    // In range, so the conversion is defined; it keeps the value only when that is whole.
    const uint64_t value = isSigned ? static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
    if ((isSigned ? static_cast<double>(static_cast<int64_t>(value)) : static_cast<double>(value)) != n)
        Fail(field, "number has no integer representation");
    return value;
}

double ToNumber(lua_State* L, const FieldDescriptor* field, int index) {
    if (!lua_isnumber(L, index)) WrongKind(L, field, "number", index);
    return lua_tonumber(L, index);
}

// Lua tables into messages.
class Encoder {
public:
    Encoder(lua_State* L, Library& library, int session) : L(L), mLibrary(library), mSession(session) {}

    void Message(const TypeInfo& type, gpb::Message& message, int table, int depth) {
        if (depth > kMaxDepth) throw PbError("message nesting too deep in '" + type.descriptor->full_name() + "'");
        luaL_checkstack(L, 6, "message nesting too deep");
        const Reflection* reflection = message.GetReflection();
        for (const FieldInfo& field : type.fields) {
            lua_rawgeti(L, mSession, field.name);
            lua_rawget(L, table);
            if (!lua_isnil(L, -1)) Field(field, reflection, message, lua_gettop(L), depth);
            lua_pop(L, 1);
        }
    }

private:
    void Field(const FieldInfo& field, const Reflection* reflection, gpb::Message& message, int value, int depth) {
        const FieldDescriptor* descriptor = field.descriptor;
        if (!field.repeated) return Value(field, reflection, message, value, false, depth);
        if (!lua_istable(L, value)) WrongKind(L, descriptor, "table", value);
        if (field.map) {
            const TypeInfo& entryType = *field.message;
            lua_pushnil(L);
            while (lua_next(L, value)) {
                gpb::Message* entry = reflection->AddMessage(&message, descriptor, &mLibrary.schema.Factory());
                const Reflection* entryReflection = entry->GetReflection();
                lua_pushvalue(L, -2);  // converting the key itself would confuse lua_next
                Value(entryType.fields[0], entryReflection, *entry, lua_gettop(L), false, depth);
                Value(entryType.fields[1], entryReflection, *entry, lua_gettop(L) - 1, false, depth);
                lua_pop(L, 2);
            }
            return;
        }
        const int count = static_cast<int>(lua_objlen(L, value));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, value, i);
            if (lua_isnil(L, -1)) Fail(descriptor, "hole at index " + std::to_string(i));
            Value(field, reflection, message, lua_gettop(L), true, depth);
            lua_pop(L, 1);
        }
    }

    // One value: set, or added to a repeated field. A zero stays unset in a
    // field that has no presence as written.
    void Value(const FieldInfo& field, const Reflection* r, gpb::Message& m, int value, bool add, int depth) {
        const FieldDescriptor* f = field.descriptor;
        const bool skipZero = !add && field.zeroUnset;
        switch (field.kind) {
        case FieldDescriptor::CPPTYPE_INT32: {
            const auto v = static_cast<int32_t>(ToInteger(L, f, value, true, 32));
            if (skipZero && v == 0) return;
            return add ? r->AddInt32(&m, f, v) : r->SetInt32(&m, f, v);
        }
        case FieldDescriptor::CPPTYPE_UINT32: {
            const auto v = static_cast<uint32_t>(ToInteger(L, f, value, false, 32));
            if (skipZero && v == 0) return;
            return add ? r->AddUInt32(&m, f, v) : r->SetUInt32(&m, f, v);
        }
        case FieldDescriptor::CPPTYPE_INT64: {
            const auto v = static_cast<int64_t>(ToInteger(L, f, value, true, 64));
            if (skipZero && v == 0) return;
            return add ? r->AddInt64(&m, f, v) : r->SetInt64(&m, f, v);
        }
        case FieldDescriptor::CPPTYPE_UINT64: {
            const uint64_t v = ToInteger(L, f, value, false, 64);
            if (skipZero && v == 0) return;
            return add ? r->AddUInt64(&m, f, v) : r->SetUInt64(&m, f, v);
        }
        case FieldDescriptor::CPPTYPE_DOUBLE: {
            const double v = ToNumber(L, f, value);
            if (skipZero && v == 0 && !std::signbit(v)) return;  // proto3 sends -0
            return add ? r->AddDouble(&m, f, v) : r->SetDouble(&m, f, v);
        }
        case FieldDescriptor::CPPTYPE_FLOAT: {
            const auto v = static_cast<float>(ToNumber(L, f, value));
            if (skipZero && v == 0 && !std::signbit(v)) return;
            return add ? r->AddFloat(&m, f, v) : r->SetFloat(&m, f, v);
        }
        case FieldDescriptor::CPPTYPE_BOOL: {
            if (!lua_isboolean(L, value)) WrongKind(L, f, "boolean", value);
            const bool v = lua_toboolean(L, value);
            if (skipZero && !v) return;
            return add ? r->AddBool(&m, f, v) : r->SetBool(&m, f, v);
        }
        case FieldDescriptor::CPPTYPE_ENUM: {
            const int v = EnumNumber(field, value);
            if (skipZero && v == 0) return;
            return add ? r->AddEnumValue(&m, f, v) : r->SetEnumValue(&m, f, v);
        }
        case FieldDescriptor::CPPTYPE_STRING: {
            const int kind = lua_type(L, value);
            if (kind != LUA_TSTRING && kind != LUA_TNUMBER) WrongKind(L, f, "string", value);
            size_t length = 0;
            const char* s = lua_tolstring(L, value, &length);
            if (skipZero && length == 0) return;
            std::string v(s, length);
            return add ? r->AddString(&m, f, std::move(v)) : r->SetString(&m, f, std::move(v));
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: {
            if (!lua_istable(L, value)) WrongKind(L, f, "table", value);
            auto& factory = mLibrary.schema.Factory();
            gpb::Message* sub = add ? r->AddMessage(&m, f, &factory) : r->MutableMessage(&m, f, &factory);
            return Message(*field.message, *sub, value, depth + 1);
        }
        }
    }

    // An enum given by name or by number.
    int EnumNumber(const FieldInfo& field, int value) {
        if (lua_type(L, value) == LUA_TSTRING) {
            lua_rawgeti(L, mSession, field.enumInfo->byName);
            lua_pushvalue(L, value);
            lua_rawget(L, -2);
            const bool known = lua_isnumber(L, -1);
            const int number = static_cast<int>(lua_tonumber(L, -1));
            lua_pop(L, 2);
            if (!known)
                Fail(field.descriptor, "no value '" + std::string(lua_tostring(L, value)) + "' in enum " +
                                           field.enumInfo->descriptor->full_name());
            return number;
        }
        return static_cast<int32_t>(ToInteger(L, field.descriptor, value, true, 32));
    }

    lua_State* L;
    Library& mLibrary;
    int mSession;
};

// Messages into Lua tables.
class Decoder {
public:
    Decoder(lua_State* L, Library& library, int session) : L(L), mLibrary(library), mSession(session) {}

    void Message(const TypeInfo& type, const gpb::Message& message, int table) {
        luaL_checkstack(L, 8, "message nesting too deep");
        const Reflection* r = message.GetReflection();
        const bool defaults = mLibrary.defaults == DefaultsMode::Use ||
                              (mLibrary.defaults == DefaultsMode::Auto && type.proto3);
        for (const FieldInfo& field : type.fields) {
            const FieldDescriptor* f = field.descriptor;
            if (!field.repeated) {
                if (!(defaults && field.defaulted) && !r->HasField(message, f)) continue;
                lua_rawgeti(L, mSession, field.name);
                Value(field, r, message, -1);
                lua_rawset(L, table);
                continue;
            }
            const int count = r->FieldSize(message, f);
            if (count == 0) continue;
            lua_rawgeti(L, mSession, field.name);
            if (field.map) {
                const TypeInfo& entryType = *field.message;
                lua_createtable(L, 0, count);
                for (int i = 0; i < count; ++i) {
                    const gpb::Message& entry = r->GetRepeatedMessage(message, f, i);
                    const Reflection* entryReflection = entry.GetReflection();
                    Value(entryType.fields[0], entryReflection, entry, -1);
                    Value(entryType.fields[1], entryReflection, entry, -1);
                    lua_rawset(L, -3);
                }
            } else {
                lua_createtable(L, count, 0);
                for (int i = 0; i < count; ++i) {
                    Value(field, r, message, i);
                    lua_rawseti(L, -2, i + 1);
                }
            }
            lua_rawset(L, table);
        }
        for (const OneofInfo& oneof : type.oneofs) {
            const FieldDescriptor* set = r->GetOneofFieldDescriptor(message, oneof.descriptor);
            if (!set) continue;
            lua_rawgeti(L, mSession, oneof.name);
            lua_rawgeti(L, mSession, type.fields[static_cast<size_t>(set->index())].name);
            lua_rawset(L, table);
        }
    }

    // The defaults of the fields a decode with defaults gives, into the table
    // at `table` where it has no value.
    void Defaults(const TypeInfo& type, int table) {
        const Reflection* r = type.prototype->GetReflection();
        for (const FieldInfo& field : type.fields) {
            if (!field.defaulted) continue;
            lua_rawgeti(L, mSession, field.name);
            lua_pushvalue(L, -1);
            lua_rawget(L, table);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                Value(field, r, *type.prototype, -1);
                lua_rawset(L, table);
            } else {
                lua_pop(L, 2);
            }
        }
    }

private:
    // Pushes the field's value, or its element at `index` when that is not -1.
    void Value(const FieldInfo& field, const Reflection* r, const gpb::Message& m, int index) {
        const FieldDescriptor* f = field.descriptor;
        const bool one = index < 0;
        switch (field.kind) {
        case FieldDescriptor::CPPTYPE_INT32:
            return lua_pushnumber(L, one ? r->GetInt32(m, f) : r->GetRepeatedInt32(m, f, index));
        case FieldDescriptor::CPPTYPE_UINT32:
            return lua_pushnumber(L, one ? r->GetUInt32(m, f) : r->GetRepeatedUInt32(m, f, index));
        case FieldDescriptor::CPPTYPE_INT64: {
            const int64_t v = one ? r->GetInt64(m, f) : r->GetRepeatedInt64(m, f, index);
            return Integer(v < 0, v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
        }
        case FieldDescriptor::CPPTYPE_UINT64:
            return Integer(false, one ? r->GetUInt64(m, f) : r->GetRepeatedUInt64(m, f, index));
        case FieldDescriptor::CPPTYPE_DOUBLE:
            return lua_pushnumber(L, one ? r->GetDouble(m, f) : r->GetRepeatedDouble(m, f, index));
        case FieldDescriptor::CPPTYPE_FLOAT:
            return lua_pushnumber(L, one ? r->GetFloat(m, f) : r->GetRepeatedFloat(m, f, index));
        case FieldDescriptor::CPPTYPE_BOOL:
            return lua_pushboolean(L, one ? r->GetBool(m, f) : r->GetRepeatedBool(m, f, index));
        case FieldDescriptor::CPPTYPE_ENUM:
            return Enum(field, one ? r->GetEnumValue(m, f) : r->GetRepeatedEnumValue(m, f, index));
        case FieldDescriptor::CPPTYPE_STRING: {
            std::string scratch;
            const std::string& s =
                one ? r->GetStringReference(m, f, &scratch) : r->GetRepeatedStringReference(m, f, index, &scratch);
            return lua_pushlstring(L, s.data(), s.size());
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: {
            auto& factory = mLibrary.schema.Factory();
            const gpb::Message& sub = one ? r->GetMessage(m, f, &factory) : r->GetRepeatedMessage(m, f, index);
            lua_createtable(L, 0, static_cast<int>(field.message->fields.size()));
            return Message(*field.message, sub, lua_gettop(L));
        }
        }
    }

    // A 64-bit integer: a number, or with the string options a "#" string
    // when a double would round it.
    void Integer(bool negative, uint64_t magnitude) {
        const double n = static_cast<double>(magnitude);
        if (mLibrary.int64s == Int64Mode::Number || magnitude <= kExactDoubles) return lua_pushnumber(L, negative ? -n : n);
        char text[24];
        const bool hex = mLibrary.int64s == Int64Mode::HexString;
        const int length = std::snprintf(text, sizeof text, hex ? "#%s0x%llX" : "#%s%llu", negative ? "-" : "",
                                         static_cast<unsigned long long>(magnitude));
        lua_pushlstring(L, text, static_cast<size_t>(length));
    }

    void Enum(const FieldInfo& field, int number) {
        if (mLibrary.enums == EnumMode::Name)
            if (const auto* value = field.enumInfo->descriptor->FindValueByNumber(number))
                return lua_rawgeti(L, mSession, field.enumInfo->firstName + value->index());
        lua_pushnumber(L, number);
    }

    lua_State* L;
    Library& mLibrary;
    int mSession;
};

int Encode(lua_State* L) {
    Library& library = Of(L);
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    library.schema.PushSession(L);
    TypeInfo* type = CheckType(L, library.schema, 3, 1);
    CallMessage call(library, *type);
    gpb::Message& message = *call;
    Encoder(L, library, 3).Message(*type, message, 2, 0);
    LogCapture capture;
    std::string& bytes = call.Bytes();
    bytes.clear();
    if (!message.SerializePartialToString(&bytes) || !capture.text.empty())
        throw PbError("cannot encode '" + type->descriptor->full_name() + "': " + capture.text);
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

int Decode(lua_State* L) {
    Library& library = Of(L);
    size_t length = 0;
    const char* data = luaL_optlstring(L, 2, "", &length);
    if (!lua_isnoneornil(L, 3)) luaL_checktype(L, 3, LUA_TTABLE);
    lua_settop(L, 3);
    library.schema.PushSession(L);
    TypeInfo* type = CheckType(L, library.schema, 4, 1);
    if (lua_isnil(L, 3)) {
        lua_createtable(L, 0, static_cast<int>(type->fields.size()));
        lua_replace(L, 3);
    }
    const CallMessage call(library, *type);
    gpb::Message& message = *call;
    {
        if (length > INT_MAX) throw PbError("message too large");
        LogCapture capture;
        gpb::io::ArrayInputStream input(data, static_cast<int>(length));
        if (!message.MergePartialFromBoundedZeroCopyStream(&input, static_cast<int>(length)))
            throw PbError("malformed message of type '" + type->descriptor->full_name() + "'" +
                          (capture.text.empty() ? "" : ": " + capture.text));
    }
    Decoder(L, library, 4).Message(*type, message, 3);
    lua_settop(L, 3);
    return 1;
}

int Load(lua_State* L) {
    size_t length = 0;
    const char* data = luaL_checklstring(L, 1, &length);
    RefuseNested(Of(L));
    const Schema::LoadResult result = Of(L).schema.Load(L, {data, length});
    lua_pushboolean(L, result.ok);
    lua_pushnumber(L, static_cast<double>(result.position));
    if (result.ok) return 2;
    lua_pushlstring(L, result.why.data(), result.why.size());
    return 3;
}

int Clear(lua_State* L) {
    Library& library = Of(L);
    RefuseNested(library);
    if (lua_isnoneornil(L, 1))
        library.schema.Clear(L);
    else
        library.schema.Hide(L, luaL_checkstring(L, 1));
    return 0;
}

void PushString(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

// What pb.type gives; nothing for a name of no type.
int PushType(lua_State* L, const Schema& schema, const char* name) {
    if (const gpb::Descriptor* message = schema.FindMessage(name)) {
        PushString(L, "." + message->full_name());
        PushString(L, message->name());
        lua_pushstring(L, message->options().map_entry() ? "map" : "message");
        return 3;
    }
    if (const gpb::EnumDescriptor* enumType = schema.FindEnum(name)) {
        PushString(L, "." + enumType->full_name());
        PushString(L, enumType->name());
        lua_pushstring(L, "enum");
        return 3;
    }
    return 0;
}

int Type(lua_State* L) {
    const int count = PushType(L, Of(L).schema, luaL_checkstring(L, 1));
    if (count == 0) lua_pushnil(L);
    return count ? count : 1;
}

int NextType(lua_State* L) {
    const int index = static_cast<int>(lua_tonumber(L, lua_upvalueindex(3))) + 1;
    lua_pushnumber(L, index);
    lua_replace(L, lua_upvalueindex(3));
    lua_rawgeti(L, lua_upvalueindex(2), index);
    if (lua_isnil(L, -1)) return 0;
    return PushType(L, Of(L).schema, lua_tostring(L, -1));
}

int Types(lua_State* L) {
    const auto names = Of(L).schema.TypeNames();
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_createtable(L, static_cast<int>(names.size()), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        PushString(L, names[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, &Protected<NextType>, 3);
    return 1;
}

// What pb.field gives.
int PushField(lua_State* L, const FieldDescriptor* field) {
    PushString(L, field->name());
    lua_pushnumber(L, field->number());
    if (const gpb::Descriptor* message = field->message_type())
        PushString(L, "." + message->full_name());
    else if (const gpb::EnumDescriptor* enumType = field->enum_type())
        PushString(L, "." + enumType->full_name());
    else
        lua_pushstring(L, field->type_name());
    if (field->has_default_value()) {
        gpb::FieldDescriptorProto proto;
        field->CopyTo(&proto);
        PushString(L, proto.default_value());
    } else {
        lua_pushnil(L);
    }
    lua_pushstring(L, field->is_packed()     ? "packed"
                      : field->is_repeated() ? "repeated"
                      : field->is_required() ? "required"
                                             : "optional");
    const gpb::OneofDescriptor* oneof = field->real_containing_oneof();
    if (!oneof) return 5;
    PushString(L, oneof->name());
    lua_pushnumber(L, oneof->index() + 1);
    return 7;
}

int Field(lua_State* L) {
    const gpb::Descriptor* message = Of(L).schema.FindMessage(luaL_checkstring(L, 1));
    const FieldDescriptor* field = message ? message->FindFieldByName(luaL_checkstring(L, 2)) : nullptr;
    if (field) return PushField(L, field);
    lua_pushnil(L);
    return 1;
}

int NextField(lua_State* L) {
    const int index = static_cast<int>(lua_tonumber(L, lua_upvalueindex(3)));
    lua_pushnumber(L, index + 1);
    lua_replace(L, lua_upvalueindex(3));
    const gpb::Descriptor* message = Of(L).schema.FindMessage(lua_tostring(L, lua_upvalueindex(2)));
    if (!message || index >= message->field_count()) return 0;
    return PushField(L, message->field(index));
}

int Fields(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    if (!Of(L).schema.FindMessage(name)) throw PbError("type '" + std::string(name) + "' does not exist");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, &Protected<NextField>, 3);
    return 1;
}

int Enum(lua_State* L) {
    const gpb::EnumDescriptor* enumType = Of(L).schema.FindEnum(luaL_checkstring(L, 1));
    const gpb::EnumValueDescriptor* value = nullptr;
    if (enumType && lua_type(L, 2) == LUA_TNUMBER) {
        const double n = lua_tonumber(L, 2);
        if (n >= INT32_MIN && n <= INT32_MAX && n == std::trunc(n)) value = enumType->FindValueByNumber(static_cast<int>(n));
        if (value) PushString(L, value->name());
    } else if (enumType) {
        value = enumType->FindValueByName(luaL_checkstring(L, 2));
        if (value) lua_pushnumber(L, value->number());
    }
    if (!value) lua_pushnil(L);
    return 1;
}

int Defaults(lua_State* L) {
    Library& library = Of(L);
    if (lua_isnoneornil(L, 2)) {
        lua_settop(L, 1);
        lua_newtable(L);
    } else {
        luaL_checktype(L, 2, LUA_TTABLE);
        lua_settop(L, 2);
    }
    library.schema.PushSession(L);
    const TypeInfo* type = CheckType(L, library.schema, 3, 1);
    Decoder(L, library, 3).Defaults(*type, 2);
    lua_settop(L, 2);
    return 1;
}

int Option(lua_State* L) {
    Library& library = Of(L);
    const char* name = luaL_checkstring(L, 1);
    const auto is = [name](const char* option) { return std::strcmp(name, option) == 0; };
    if (is("enum_as_name"))
        library.enums = EnumMode::Name;
    else if (is("enum_as_value"))
        library.enums = EnumMode::Value;
    else if (is("int64_as_number"))
        library.int64s = Int64Mode::Number;
    else if (is("int64_as_string"))
        library.int64s = Int64Mode::String;
    else if (is("int64_as_hexstring"))
        library.int64s = Int64Mode::HexString;
    else if (is("auto_default_values"))
        library.defaults = DefaultsMode::Auto;
    else if (is("use_default_values"))
        library.defaults = DefaultsMode::Use;
    else if (is("no_default_values"))
        library.defaults = DefaultsMode::None;
    else
        throw PbError("unknown option '" + std::string(name) + "'");
    return 0;
}

int Collect(lua_State* L) {
    static_cast<Library*>(lua_touserdata(L, 1))->~Library();
    return 0;
}

constexpr luaL_Reg kFunctions[] = {
    {"load", &Protected<Load>},         {"encode", &Protected<Encode>},     {"decode", &Protected<Decode>},
    {"clear", &Protected<Clear>},       {"type", &Protected<Type>},         {"types", &Protected<Types>},
    {"field", &Protected<Field>},       {"fields", &Protected<Fields>},     {"enum", &Protected<Enum>},
    {"defaults", &Protected<Defaults>}, {"option", &Protected<Option>},
};

int Open(lua_State* L) {
    RouteLibprotobufLog();
    lua_createtable(L, 0, static_cast<int>(std::size(kFunctions)));
    void* block = lua_newuserdata(L, sizeof(Library));
    new (block) Library(L);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &Collect);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    for (const luaL_Reg& function : kFunctions) {
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, function.func, 1);
        lua_setfield(L, -3, function.name);
    }
    lua_pop(L, 1);
    return 1;
}

}  // namespace
}  // namespace host::platform::pb

extern "C" int luaopen_pb(lua_State* L) {
    try {
        return host::platform::pb::Open(L);
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    }
    return lua_error(L);
}
