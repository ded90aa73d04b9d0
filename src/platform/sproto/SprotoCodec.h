#pragma once

#include <cstdint>
#include <string_view>

#include "platform/sproto/SprotoSchema.h"

namespace host::platform::sproto {

// What a decoded message is given to, value by value. A struct's values
// follow Member() each; an array's follow BeginArray() in order; a map is an
// array whose elements carry their key field.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void BeginStruct(const Type& type) = 0;
    virtual void EndStruct() = 0;
    virtual void Member(const Field& field) = 0;
    virtual void BeginArray(const Field& field) = 0;
    virtual void EndArray() = 0;
    virtual void Integer(int64_t value) = 0;
    virtual void Number(double value) = 0;  // doubles and decimals
    virtual void Boolean(bool value) = 0;
    virtual void String(std::string_view value) = 0;
};

// Decodes a message of `type` from the front of `bytes` into the sink and
// gives the bytes it took; fields of unknown tags are skipped. A malformed
// message (any length or value that does not fit its field, a map element
// without its key, structs nested deeper than kMaxDepth) throws SprotoError.
size_t Decode(const Schema& schema, const Type& type, std::string_view bytes, MessageSink& sink);

}  // namespace host::platform::sproto
