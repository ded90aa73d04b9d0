#pragma once

#include <lua.hpp>

// Opens the script library "struct": binary packing of numbers and strings.
//   struct.pack(fmt, v1, v2, ...)  -> string
//   struct.unpack(fmt, s [, i])    -> v1, v2, ..., position after the last byte read
//   struct.size(fmt)               -> bytes the format takes
// Format options:
//   "<" little endian, ">" big endian, "=" native (the start)
//   "!n" aligns each number to min(its size, n) bytes, counted from the
//        start of the data also when unpacking from a later position; "!"
//        alone takes the native alignment; the start is "!1"
//   "x" a zero byte, skipped when unpacking
//   "b"/"B" char, "h"/"H" short, "l"/"L" long, "T" size_t,
//   "i"/"I" int or, as "in", an integer of n bytes (1 to 32); upper case is unsigned
//   "f" float, "d" double
//   "s" a zero-terminated string
//   "cn" n bytes of a string ("c" is "c1"); "c0" packs the whole string and
//        unpacks as many bytes as the number unpacked just before it, which
//        the string replaces among the results ("Bc0" gives the string only)
//   " " is ignored
// Numbers are Lua numbers (doubles): integers beyond 2^53 lose precision both
// ways. Packing truncates a fraction toward zero and keeps the low bytes of
// the integer in two's complement, so negative values wrap in unsigned
// options and fill the high bytes of wide ones with ones.
// Sets the global "struct" and returns the table.
extern "C" int luaopen_struct(lua_State* L);
