#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A set of message types and protocols, and its binary form: a message of
// the schema of schemas
//   .type { .field { name 0 : string  buildin 1 : integer  type 2 : integer
//                    tag 3 : integer  array 4 : boolean  key 5 : integer }
//           name 0 : string  fields 1 : *field }
//   .protocol { name 0 : string  tag 1 : integer  request 2 : integer
//               response 3 : integer  confirm 4 : boolean }
//   .group { type 0 : *type  protocol 1 : *protocol }
// A field of a built-in kind has `buildin` (0 integer, 1 boolean, 2 string,
// 3 double) and `type` for an integer's decimal scale or 1 for a binary
// string; a field of a struct has only `type`, the index of that struct.
// `request` and `response` are type indexes; `confirm` marks "response nil".
namespace host::platform::sproto {

enum class Kind : uint8_t { Integer, Boolean, String, Double, Struct };

struct Field {
    std::string name;
    int tag = 0;
    Kind kind = Kind::Integer;
    bool array = false;
    bool binary = false;  // a string that holds bytes
    int64_t scale = 0;    // integer(n): the value times 10^n travels as an integer
    int type = -1;        // the index of a struct
    int key = -1;         // the tag of the main key of a map (an array of structs)
};

struct Type {
    std::string name;
    std::vector<Field> fields;  // ascending tags

    const Field* FieldByTag(int64_t tag) const;
};

struct Protocol {
    std::string name;
    int tag = 0;
    int request = -1;  // type indexes, -1 for none
    int response = -1;
    bool confirm = false;  // "response nil": a response without content
};

// Field tags run from 0 to kMaxTag; protocol tags are any int from 0 on.
constexpr int kMaxTag = 0xffff;
// How deep structs nest in messages, inside one another.
constexpr int kMaxDepth = 64;

class Schema {
public:
    // Checks the types and protocols: unique names and tags, known types, valid keys.
    Schema(std::vector<Type> types, std::vector<Protocol> protocols);
    // Reads the binary form; SprotoError when it is malformed.
    static Schema Load(std::string_view binary);
    // The binary form, with the types and protocols in their order here.
    std::string Save() const;
    // A text listing of the types and protocols, for debugging.
    std::string Describe() const;

    const std::vector<Type>& Types() const { return mTypes; }
    const Type* FindType(std::string_view name) const;
    const Protocol* FindProtocol(std::string_view name) const;
    const Protocol* FindProtocol(int64_t tag) const;
    // The main key field of a map.
    const Field& KeyOf(const Field& map) const { return *mTypes[map.type].FieldByTag(map.key); }

private:
    void Check();

    std::vector<Type> mTypes;
    std::vector<Protocol> mProtocols;
    std::map<std::string, int, std::less<>> mTypeIndex;
    std::map<std::string, int, std::less<>> mProtocolByName;
    std::map<int64_t, int> mProtocolByTag;
};

}  // namespace host::platform::sproto
