#pragma once

#include <string>
#include <utility>

#include "platform/sproto/SprotoSchema.h"

namespace host::platform::sproto::test {

inline Field Scalar(const char* name, int tag, Kind kind) {
    Field field;
    field.name = name;
    field.tag = tag;
    field.kind = kind;
    return field;
}
inline Field Binary(const char* name, int tag) {
    Field field = Scalar(name, tag, Kind::String);
    field.binary = true;
    return field;
}
inline Field Decimal(const char* name, int tag, int64_t scale) {
    Field field = Scalar(name, tag, Kind::Integer);
    field.scale = scale;
    return field;
}
inline Field StructOf(const char* name, int tag, int type) {
    Field field = Scalar(name, tag, Kind::Struct);
    field.type = type;
    return field;
}
inline Field ArrayOf(Field field) {
    field.array = true;
    return field;
}
inline Field MapOf(Field field, int key) {
    field.array = true;
    field.key = key;
    return field;
}

enum TypeIndex { kData, kKinds, kPerson, kBook, kEntry, kPhone };

// The types of the format's worked examples, Data and Person, and of its
// benchmark, Book, Entry and Entry.Phone; Kinds with a field of every kind;
// the protocols login (request and response), ping (request, "response
// nil") and bye (neither).
inline Schema ExampleSchema() {
    Type data{"Data",
              {ArrayOf(Scalar("numbers", 0, Kind::Integer)), ArrayOf(Scalar("bools", 1, Kind::Boolean)),
               Scalar("number", 2, Kind::Integer), Scalar("bignumber", 3, Kind::Integer)}};
    Type kinds{"Kinds",
               {Scalar("i", 0, Kind::Integer), Scalar("b", 1, Kind::Boolean), Scalar("s", 2, Kind::String),
                Binary("bin", 3), Scalar("d", 4, Kind::Double), Decimal("dec", 5, 100), StructOf("child", 6, kPerson),
                ArrayOf(Scalar("ints", 7, Kind::Integer)), ArrayOf(Scalar("strs", 8, Kind::String)),
                ArrayOf(Binary("bins", 9)), ArrayOf(Scalar("ds", 10, Kind::Double)), ArrayOf(Decimal("decs", 11, 100)),
                ArrayOf(StructOf("people", 12, kPerson)), MapOf(StructOf("byName", 13, kPerson), 0),
                ArrayOf(Scalar("flags", 14, Kind::Boolean)), Scalar("far", 40000, Kind::Integer)}};
    Type person{"Person",
                {Scalar("name", 0, Kind::String), Scalar("age", 1, Kind::Integer), Scalar("marital", 2, Kind::Boolean),
                 ArrayOf(StructOf("children", 3, kPerson))}};
    Protocol login{"login", 1, kPerson, kData, false};
    Protocol ping{"ping", 2, kKinds, -1, true};
    Protocol bye{"bye", 3, -1, -1, false};
    Type book{"Book", {ArrayOf(StructOf("person", 0, kEntry))}};
    Type entry{"Entry",
               {Scalar("name", 0, Kind::String), Scalar("id", 1, Kind::Integer), Scalar("email", 2, Kind::String),
                ArrayOf(StructOf("phone", 3, kPhone))}};
    Type phone{"Entry.Phone", {Scalar("number", 0, Kind::String), Scalar("type", 1, Kind::Integer)}};
    return Schema(
        {std::move(data), std::move(kinds), std::move(person), std::move(book), std::move(entry), std::move(phone)},
        {login, ping, bye});
}

}  // namespace host::platform::sproto::test
