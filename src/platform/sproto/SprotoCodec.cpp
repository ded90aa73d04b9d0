#include "platform/sproto/SprotoCodec.h"

#include <bit>

#include "platform/sproto/SprotoWire.h"

namespace host::platform::sproto {
namespace {

class Decoder {
public:
    Decoder(const Schema& schema, MessageSink& sink) : mSchema(schema), mSink(sink) {}

    // Decodes one struct; `required` is a tag it must carry (a map's key), or -1.
    size_t Struct(const Type& type, std::string_view bytes, int depth, int required) {
        if (depth > kMaxDepth) Fail(type, nullptr, "structs nested more than " + std::to_string(kMaxDepth) + " deep");
        StructReader reader(bytes);
        bool found = required < 0;
        mSink.BeginStruct(type);
        WireField wire;
        while (reader.Next(wire)) {
            const Field* field = type.FieldByTag(wire.tag);
            if (!field) continue;
            found = found || field->tag == required;
            mSink.Member(*field);
            if (field->array)
                Array(type, *field, wire, depth);
            else
                Value(type, *field, wire, depth);
        }
        if (!found) Fail(type, nullptr, "a map element without its key");
        mSink.EndStruct();
        return reader.Used();
    }

private:
    [[noreturn]] static void Fail(const Type& type, const Field* field, const std::string& why) {
        throw SprotoError("malformed message: " + type.name + (field ? "." + field->name : "") + ": " + why);
    }

    static std::string_view Data(const Type& type, const Field& field, const WireField& wire) {
        if (!wire.inData) Fail(type, &field, "a small value where data belongs");
        return wire.data;
    }

    void Integer(const Field& field, int64_t value) {
        if (field.scale > 0)
            mSink.Number(static_cast<double>(value) / static_cast<double>(field.scale));
        else
            mSink.Integer(value);
    }

    void Value(const Type& type, const Field& field, const WireField& wire, int depth) {
        switch (field.kind) {
            case Kind::Integer:
                if (wire.inData && wire.data.size() != 4 && wire.data.size() != 8)
                    Fail(type, &field, "an integer of " + std::to_string(wire.data.size()) + " bytes");
                return Integer(field, ReadInteger(wire));
            case Kind::Boolean:
                if (wire.inData) Fail(type, &field, "a boolean in the data part");
                return mSink.Boolean(wire.value != 0);
            case Kind::Double: {
                const std::string_view data = Data(type, field, wire);
                if (data.size() != 8) Fail(type, &field, "a double of " + std::to_string(data.size()) + " bytes");
                return mSink.Number(std::bit_cast<double>(ReadUint64(data.data())));
            }
            case Kind::String: return mSink.String(Data(type, field, wire));
            case Kind::Struct:
                Struct(mSchema.Types()[static_cast<size_t>(field.type)], Data(type, field, wire), depth + 1, -1);
                return;
        }
    }

    void Array(const Type& type, const Field& field, const WireField& wire, int depth) {
        std::string_view data = Data(type, field, wire);
        mSink.BeginArray(field);
        switch (field.kind) {
            case Kind::Integer:
            case Kind::Double: {
                if (data.empty()) break;
                const size_t size = static_cast<unsigned char>(data[0]);
                const bool sizeFits = field.kind == Kind::Double ? size == 8 : size == 4 || size == 8;
                if (!sizeFits) Fail(type, &field, "array elements of " + std::to_string(size) + " bytes");
                data.remove_prefix(1);
                if (data.size() % size != 0) Fail(type, &field, "an array that ends inside an element");
                for (size_t at = 0; at < data.size(); at += size) {
                    const char* element = data.data() + at;
                    if (field.kind == Kind::Double)
                        mSink.Number(std::bit_cast<double>(ReadUint64(element)));
                    else
                        Integer(field, size == 4 ? static_cast<int32_t>(ReadUint32(element))
                                                 : static_cast<int64_t>(ReadUint64(element)));
                }
                break;
            }
            case Kind::Boolean:
                for (char c : data) mSink.Boolean(c != 0);
                break;
            case Kind::String:
                while (!data.empty()) mSink.String(TakeBlock(data));
                break;
            case Kind::Struct: {
                const Type& element = mSchema.Types()[static_cast<size_t>(field.type)];
                while (!data.empty()) Struct(element, TakeBlock(data), depth + 1, field.key);
                break;
            }
        }
        mSink.EndArray();
    }

    const Schema& mSchema;
    MessageSink& mSink;
};

}  // namespace

size_t Decode(const Schema& schema, const Type& type, std::string_view bytes, MessageSink& sink) {
    return Decoder(schema, sink).Struct(type, bytes, 0, -1);
}

}  // namespace host::platform::sproto
