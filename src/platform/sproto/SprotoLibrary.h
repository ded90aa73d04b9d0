#pragma once

#include <lua.hpp>

// Opens the script library "sproto.core", the native half of sproto: schemas
// in their binary form, messages, and the 0-pack.
//   newproto(binary)          -> proto (SprotoSchema.h has the binary form)
//   deleteproto(proto)           drops the schema now rather than at collection
//   dumpproto(proto)             logs the schema as text
//   querytype(proto, name)    -> type, or nil
//   protocol(proto, name)     -> tag, request type, response type
//   protocol(proto, tag)      -> name, request type, response type
//                                (nil for none; for "response nil" a type
//                                that encodes to "" and decodes to nothing)
//   encode(type, table)       -> message
//   decode(type, message [, table]) -> table (the one given, filled), bytes used
//   pack(message), unpack(packed) -> string
//   saveproto(proto, slot), loadproto(slot) -> proto: a store of schemas
//                                shared by every script state of the process, slots 0 to 15
//   default(type)             -> a table of every field's empty value
// Integers are Lua numbers: 64-bit values beyond 2^53 arrive as the nearest
// number, and encoding takes only numbers with an integer value. integer(n)
// fields take and give numbers with n decimals. Malformed schemas and
// messages, and values of the wrong kind, raise script errors that name the
// type and field. Returns the module table; sets no global.
extern "C" int luaopen_sproto_core(lua_State* L);
