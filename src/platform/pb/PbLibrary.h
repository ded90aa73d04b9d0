#pragma once

#include <lua.hpp>

// Opens the script library "pb": protobuf messages as Lua tables, on
// libprotobuf's descriptor pool, dynamic messages and reflection.
//   pb.load(data)              -> true, bytes read; or false, position of the failing entry, why.
//                                 data is a serialized FileDescriptorSet; a file loaded again
//                                 unchanged is kept, a changed one replaces the earlier one
//   pb.encode(type, table)     -> bytes
//   pb.decode(type, data [, table]) -> table (the one given, filled)
//   pb.clear([type])           forgets every schema, or hides one type until its file loads again
//   pb.type(type)              -> ".full.Name", "Name", "message"|"enum"|"map"; nil when unknown
//   pb.types()                 -> iterator giving what pb.type gives for every loaded type
//   pb.field(type, field)      -> name, number, type, default, label[, oneof name, oneof index]
//                                 type is the scalar's name or ".full.Name"; default the proto2
//                                 explicit default in its text form or nil; label "optional",
//                                 "required", "repeated" or "packed"; the oneof index counts from 1
//   pb.fields(type)            -> iterator giving what pb.field gives, in declaration order;
//                                 an unknown type is an error
//   pb.enum(type, name|number) -> the value's number or name; nil when unknown
//   pb.defaults(type [, table]) -> the type's defaults (proto2 explicit ones, zeros, first enum
//                                 values) filled into the table given (keys it lacks) or a new one
//   pb.option(name)            "enum_as_name" (the start) / "enum_as_value";
//                              "int64_as_number" (the start) / "int64_as_string" / "int64_as_hexstring";
//                              "auto_default_values" (the start: defaults in decoded proto3 messages
//                              only) / "use_default_values" / "no_default_values"
// Type names are full names, with or without the leading ".". Tables are read
// without metamethods; keys that name no field are ignored. Enums decode as
// names (a number a proto3 enum has no name for stays a number; proto2 drops
// it as an unknown field) and encode from names or numbers. A 64-bit integer decodes as a number, or with the string options as
// "#123" / "#0x7B" ("#-123" / "#-0x7B") when a double cannot hold it exactly;
// encoding takes numbers with an exact integer value, those strings, and
// strings Lua reads as numbers. A value out of its field's range is an error.
// Strings and bytes are Lua strings; libprotobuf holds proto3 strings to UTF-8
// both ways. A proto3 field that is zero is not sent; one sent as zero decodes
// as present.
// Repeated fields are arrays, maps tables; a decoded oneof also sets its own
// name to the name of the field that is set. Unknown fields are skipped on
// decode. Errors (an unknown type, a value of the wrong kind, malformed bytes)
// are script errors, as are pb.load and pb.clear from a finalizer that runs
// inside another pb call. Returns the table; sets no global.
extern "C" int luaopen_pb(lua_State* L);
