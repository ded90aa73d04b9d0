#include "platform/lua/StructLibrary.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

// Plain C-style code: script errors leave these functions by luaL_error, so
// nothing here holds an object that needs a destructor.
namespace host::platform::lua {
namespace {

constexpr size_t kMaxIntegerSize = 32;

// "!" alone aligns like the strictest type an option can stand for.
union NativeTypes {
    short h;
    int i;
    long l;
    size_t t;
    float f;
    double d;
};
constexpr size_t kNativeAlignment = alignof(NativeTypes);

enum class Kind { Signed, Unsigned, Float, Double, Padding, Chars, Zstring };

struct Option {
    Kind kind;
    size_t size;  // bytes; 0 for "s" and "c0", whose size comes from the data
};

// The format string being read and the state its controls have set so far.
struct Format {
    const char* next;
    const char* end;
    bool little;
    size_t maxAlignment;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

Format ReadFormat(lua_State* L) {
    size_t length;
    const char* format = luaL_checklstring(L, 1, &length);
    return {format, format + length, std::endian::native == std::endian::little, 1};
}

// The number written after an option, or `fallback` when there is none.
size_t ReadSize(lua_State* L, Format& f, size_t fallback) {
    if (!IsDigit(*f.next)) return fallback;
    size_t n = 0;
    while (IsDigit(*f.next)) {
        const size_t digit = static_cast<size_t>(*f.next++ - '0');
        if (n > (INT_MAX - digit) / 10) luaL_error(L, "size in format is too large");
        n = n * 10 + digit;
    }
    return n;
}

size_t ReadIntegerSize(lua_State* L, Format& f) {
    const size_t size = ReadSize(L, f, sizeof(int));
    if (size < 1 || size > kMaxIntegerSize) {
        luaL_error(L, "integer size %d is out of limits [1,%d]", static_cast<int>(size),
                   static_cast<int>(kMaxIntegerSize));
    }
    return size;
}

// Reads the format up to its next value option; false at its end.
bool NextOption(lua_State* L, Format& f, Option& option) {
    while (f.next < f.end) {
        const char c = *f.next++;
        switch (c) {
        case 'b': option = {Kind::Signed, 1}; return true;
        case 'B': option = {Kind::Unsigned, 1}; return true;
        case 'h': option = {Kind::Signed, sizeof(short)}; return true;
        case 'H': option = {Kind::Unsigned, sizeof(short)}; return true;
        case 'l': option = {Kind::Signed, sizeof(long)}; return true;
        case 'L': option = {Kind::Unsigned, sizeof(long)}; return true;
        case 'T': option = {Kind::Unsigned, sizeof(size_t)}; return true;
        case 'i': option = {Kind::Signed, ReadIntegerSize(L, f)}; return true;
        case 'I': option = {Kind::Unsigned, ReadIntegerSize(L, f)}; return true;
        case 'f': option = {Kind::Float, sizeof(float)}; return true;
        case 'd': option = {Kind::Double, sizeof(double)}; return true;
        case 'x': option = {Kind::Padding, 1}; return true;
        case 'c': option = {Kind::Chars, ReadSize(L, f, 1)}; return true;
        case 's': option = {Kind::Zstring, 0}; return true;
        case '<': f.little = true; break;
        case '>': f.little = false; break;
        case '=': f.little = std::endian::native == std::endian::little; break;
        case '!': f.maxAlignment = ReadSize(L, f, kNativeAlignment); break;
        case ' ': break;
        default: luaL_error(L, "invalid format option '%c'", c);
        }
    }
    return false;
}

// Bytes of padding before an option at `offset` from the start of the data:
// numbers align to their size, up to the format's maximum alignment.
size_t Padding(lua_State* L, const Option& option, size_t offset, const Format& f) {
    if (option.kind != Kind::Signed && option.kind != Kind::Unsigned && option.kind != Kind::Float &&
        option.kind != Kind::Double) {
        return 0;
    }
    const size_t alignment = std::min(option.size, f.maxAlignment);
    if (!std::has_single_bit(alignment)) {
        luaL_error(L, "alignment %d is not a power of 2", static_cast<int>(alignment));
    }
    return (alignment - offset % alignment) % alignment;
}

// The index of the next value to pack. The buffer keeps its filled parts on
// the stack above the arguments, so their end is checked here rather than
// left to luaL_check*, which would take such a part for an argument.
int NextArgument(lua_State* L, int& arg, int last) {
    if (++arg > last) luaL_argerror(L, arg, "missing value to pack");
    return arg;
}

// Adds bytes given least significant first in the format's byte order.
void AddBytes(luaL_Buffer* b, const unsigned char* bytes, size_t size, bool little) {
    for (size_t i = 0; i < size; ++i) luaL_addchar(b, static_cast<char>(bytes[little ? i : size - 1 - i]));
}

// The argument truncated toward zero in `size` bytes of two's complement,
// that is reduced modulo 2^(8 size): the low bytes of any width, and the
// high bytes of a negative value all ones.
void AddInteger(lua_State* L, luaL_Buffer* b, int arg, size_t size, bool little) {
    lua_Number n = luaL_checknumber(L, arg);
    if (!std::isfinite(n)) luaL_argerror(L, arg, "number has no integer representation");
    n = std::trunc(n);
    unsigned char bytes[kMaxIntegerSize];
    for (size_t i = 0; i < size; ++i) {
        // Exact at any magnitude: 256 is a power of 2, and the difference is
        // of two integers less than 256 apart.
        const lua_Number high = std::floor(n / 256);
        bytes[i] = static_cast<unsigned char>(n - high * 256);
        n = high;
    }
    AddBytes(b, bytes, size, little);
}

// The bits of a float or a double.
void AddBits(luaL_Buffer* b, uint64_t bits, size_t size, bool little) {
    unsigned char bytes[sizeof bits];
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    AddBytes(b, bytes, size, little);
}

// Reads `size` bytes into `bytes`, least significant first.
void ReadBytes(const char* data, size_t size, bool little, unsigned char* bytes) {
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(data[little ? i : size - 1 - i]);
}

// The lowest 8 of the bytes (least significant first) as one number.
uint64_t LowBits(const unsigned char* bytes, size_t size) {
    uint64_t bits = 0;
    for (size_t i = 0; i < std::min(size, sizeof bits); ++i) bits |= uint64_t{bytes[i]} << (8 * i);
    return bits;
}

uint64_t ReadBits(const char* data, size_t size, bool little) {
    unsigned char bytes[sizeof(uint64_t)];
    ReadBytes(data, size, little, bytes);
    return LowBits(bytes, size);
}

// An integer of `size` bytes, signed ones in two's complement. Its
// magnitude's lowest 8 bytes convert to a double at once, so integers of up
// to 8 bytes read as the nearest double; the bytes above add exactly while
// the value has 53 significant bits or fewer.
lua_Number ReadInteger(const char* data, size_t size, bool little, bool isSigned) {
    unsigned char bytes[kMaxIntegerSize];
    ReadBytes(data, size, little, bytes);
    const bool negative = isSigned && (bytes[size - 1] & 0x80) != 0;
    if (negative) {  // the magnitude: invert and add one
        unsigned carry = 1;
        for (size_t i = 0; i < size; ++i) {
            const unsigned sum = (~bytes[i] & 0xffu) + carry;
            bytes[i] = static_cast<unsigned char>(sum);
            carry = sum >> 8;
        }
    }
    lua_Number high = 0;
    for (size_t i = size; i > sizeof(uint64_t); --i) high = high * 256 + bytes[i - 1];
    const lua_Number magnitude = high * 0x1p64 + static_cast<lua_Number>(LowBits(bytes, size));
    return negative ? -magnitude : magnitude;
}

// Writes the string for "cn" (n bytes of it) or "c0" (all of it).
size_t AddChars(lua_State* L, luaL_Buffer* b, int arg, size_t size) {
    size_t length;
    const char* s = luaL_checklstring(L, arg, &length);
    if (length < size) luaL_argerror(L, arg, "string is shorter than the 'c' size");
    const size_t written = size == 0 ? length : size;
    luaL_addlstring(b, s, written);
    return written;
}

size_t AddZstring(lua_State* L, luaL_Buffer* b, int arg) {
    size_t length;
    const char* s = luaL_checklstring(L, arg, &length);
    // A zero inside would end the string early when it is read back.
    if (std::strlen(s) != length) luaL_argerror(L, arg, "string contains zeros");
    luaL_addlstring(b, s, length + 1);
    return length + 1;
}

int Pack(lua_State* L) {
    Format f = ReadFormat(L);
    const int last = lua_gettop(L);
    int arg = 1;
    size_t offset = 0;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    Option option;
    while (NextOption(L, f, option)) {
        const size_t padding = Padding(L, option, offset, f);
        for (size_t i = 0; i < padding; ++i) luaL_addchar(&b, '\0');
        size_t size = option.size;
        switch (option.kind) {
        case Kind::Signed:
        case Kind::Unsigned: AddInteger(L, &b, NextArgument(L, arg, last), size, f.little); break;
        case Kind::Float: {
            const auto value = static_cast<float>(luaL_checknumber(L, NextArgument(L, arg, last)));
            AddBits(&b, std::bit_cast<uint32_t>(value), size, f.little);
            break;
        }
        case Kind::Double:
            AddBits(&b, std::bit_cast<uint64_t>(luaL_checknumber(L, NextArgument(L, arg, last))), size, f.little);
            break;
        case Kind::Padding: luaL_addchar(&b, '\0'); break;
        case Kind::Chars: size = AddChars(L, &b, NextArgument(L, arg, last), size); break;
        case Kind::Zstring: size = AddZstring(L, &b, NextArgument(L, arg, last)); break;
        }
        offset += padding + size;
    }
    luaL_pushresult(&b);
    return 1;
}

// Fails unless `size` bytes follow `offset` in data of `length` bytes.
void CheckData(lua_State* L, size_t offset, size_t size, size_t length) {
    if (offset > length || size > length - offset) luaL_argerror(L, 2, "data string too short");
}

// The length of a "c0" being unpacked: the number unpacked just before it,
// which the string then replaces among the results.
size_t TakePreviousLength(lua_State* L, int& results, size_t available) {
    const lua_Number n = results > 0 && lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : -1;
    if (!(n >= 0 && n == std::floor(n))) luaL_error(L, "'c0' needs a length unpacked just before it");
    if (n > static_cast<lua_Number>(available)) luaL_argerror(L, 2, "data string too short");
    lua_pop(L, 1);
    --results;
    return static_cast<size_t>(n);
}

int Unpack(lua_State* L) {
    Format f = ReadFormat(L);
    size_t length;
    const char* data = luaL_checklstring(L, 2, &length);
    const lua_Integer start = luaL_optinteger(L, 3, 1);
    luaL_argcheck(L, start >= 1 && static_cast<size_t>(start) <= length + 1, 3, "initial position out of string");
    // Alignment counts from the start of the data wherever the reading
    // starts, as in the structure the data was packed from.
    size_t offset = static_cast<size_t>(start - 1);
    int results = 0;
    Option option;
    while (NextOption(L, f, option)) {
        offset += Padding(L, option, offset, f);
        CheckData(L, offset, 0, length);
        const char* at = data + offset;
        size_t size = option.size;
        if (option.kind == Kind::Zstring) {
            const void* zero = std::memchr(at, '\0', length - offset);
            if (!zero) luaL_argerror(L, 2, "unfinished string in data");
            size = static_cast<size_t>(static_cast<const char*>(zero) - at) + 1;
        } else if (option.kind == Kind::Chars && size == 0) {
            size = TakePreviousLength(L, results, length - offset);
        }
        CheckData(L, offset, size, length);
        luaL_checkstack(L, 2, "too many results to unpack");
        switch (option.kind) {
        case Kind::Signed:
        case Kind::Unsigned: lua_pushnumber(L, ReadInteger(at, size, f.little, option.kind == Kind::Signed)); break;
        case Kind::Float:
            lua_pushnumber(L, std::bit_cast<float>(static_cast<uint32_t>(ReadBits(at, size, f.little))));
            break;
        case Kind::Double: lua_pushnumber(L, std::bit_cast<double>(ReadBits(at, size, f.little))); break;
        case Kind::Padding: break;
        case Kind::Chars: lua_pushlstring(L, at, size); break;
        case Kind::Zstring: lua_pushlstring(L, at, size - 1); break;
        }
        if (option.kind != Kind::Padding) ++results;
        offset += size;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(offset) + 1);
    return results + 1;
}

int Size(lua_State* L) {
    Format f = ReadFormat(L);
    size_t size = 0;
    Option option;
    while (NextOption(L, f, option)) {
        if (option.kind == Kind::Zstring || (option.kind == Kind::Chars && option.size == 0)) {
            luaL_argerror(L, 1, "options 's' and 'c0' have no fixed size");
        }
        size += Padding(L, option, size, f) + option.size;
    }
    lua_pushnumber(L, static_cast<lua_Number>(size));
    return 1;
}

constexpr luaL_Reg kFunctions[] = {{"pack", Pack}, {"unpack", Unpack}, {"size", Size}, {nullptr, nullptr}};

}  // namespace
}  // namespace host::platform::lua

extern "C" int luaopen_struct(lua_State* L) {
    luaL_register(L, "struct", host::platform::lua::kFunctions);
    return 1;
}
