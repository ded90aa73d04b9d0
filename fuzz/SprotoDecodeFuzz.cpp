// Unpacks arbitrary bytes and decodes them as each type of a schema with a
// field of every kind; or, when the first byte is odd, loads the rest as a
// binary schema and decodes it by each of that schema's types. A fault shows
// as a sanitizer report; a broken invariant traps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sproto/SprotoCodec.h"
#include "platform/sproto/SprotoSchema.h"
#include "platform/sproto/SprotoTestSchema.h"
#include "platform/sproto/SprotoWire.h"

using namespace host::platform::sproto;

namespace {

// Reads every value it is given and checks that structs and arrays open and
// close in pairs, values arriving only inside them.
class CheckingSink final : public MessageSink {
public:
    void BeginStruct(const Type&) override { ++mOpen; }
    void EndStruct() override { Close(); }
    void Member(const Field& field) override { mSum += field.name.size(); }
    void BeginArray(const Field&) override { ++mOpen; }
    void EndArray() override { Close(); }
    void Integer(int64_t value) override { Add(static_cast<size_t>(value)); }
    void Number(double value) override { Add(value == value ? 1 : 2); }
    void Boolean(bool value) override { Add(value); }
    void String(std::string_view value) override {
        for (const char c : value) Add(static_cast<unsigned char>(c));
    }

    bool Closed() const { return mOpen == 0; }
    size_t Sum() const { return mSum; }

private:
    void Add(size_t value) {
        if (mOpen == 0) __builtin_trap();
        mSum += value;
    }
    void Close() {
        if (mOpen-- == 0) __builtin_trap();
    }

    int mOpen = 0;
    size_t mSum = 0;
};

void DecodeAsEveryType(const Schema& schema, std::string_view bytes) {
    for (const auto& type : schema.Types()) {
        CheckingSink sink;
        try {
            if (Decode(schema, type, bytes, sink) > bytes.size() || !sink.Closed()) __builtin_trap();
        } catch (const SprotoError&) {
        }
        static volatile size_t kept;
        kept = sink.Sum();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        if (data[0] & 1) {
            const Schema schema = Schema::Load(input);
            // What loads saves as a binary that loads the same.
            if (Schema::Load(schema.Save()).Describe() != schema.Describe()) __builtin_trap();
            DecodeAsEveryType(schema, input);
            return 0;
        }
        static const Schema kSchema = test::ExampleSchema();
        const std::string bytes = Unpack(input);
        if (bytes.size() % 8 != 0 || Unpack(Pack(bytes)) != bytes) __builtin_trap();
        DecodeAsEveryType(kSchema, bytes);
    } catch (const SprotoError&) {
    }
    return 0;
}
