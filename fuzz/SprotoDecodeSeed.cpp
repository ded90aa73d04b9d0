// Writes the sproto fuzzer's starting points into a folder: the binary of
// its schema, and a packed message of the type Kinds with every field set.
#include <bit>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/sproto/SprotoTestSchema.h"
#include "platform/sproto/SprotoWire.h"

using namespace host::platform::sproto;

namespace {

std::string Block(const std::string& bytes) {
    std::string out;
    AppendBlock(out, bytes);
    return out;
}

std::string Person(const std::string& name) {
    StructWriter person;
    person.Data(0, name);
    person.Integer(1, 30);
    person.Small(2, 1);
    person.Data(3, Block("\0\0"));  // one child with no fields
    return person.Finish();
}

std::string Kinds() {
    std::string ints = "\x08", doubles = "\x08";
    AppendUint64(ints, 1ull << 40);
    AppendUint64(ints, static_cast<uint64_t>(-3));
    AppendUint64(doubles, std::bit_cast<uint64_t>(2.5));
    StructWriter kinds;
    kinds.Integer(0, -5);
    kinds.Small(1, 1);
    kinds.Data(2, "text");
    kinds.Data(3, std::string("\0\1", 2));
    kinds.Data(4, doubles.substr(1));
    kinds.Integer(5, 150);
    kinds.Data(6, Person("child"));
    kinds.Data(7, ints);
    kinds.Data(8, Block("a") + Block(""));
    kinds.Data(9, Block(std::string(1, '\0')));
    kinds.Data(10, doubles);
    kinds.Data(11, "\x04\x01\0\0\0");
    kinds.Data(12, Block(Person("p")));
    kinds.Data(13, Block(Person("k1")) + Block(Person("k2")));
    kinds.Data(14, std::string("\1\0", 2));
    kinds.Integer(40000, 1ll << 40);
    return kinds.Finish();
}

bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    return static_cast<bool>(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: SprotoDecodeSeed <corpus folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const bool written = Write(folder + "/schema", "\x01" + test::ExampleSchema().Save()) &&
                         Write(folder + "/message", std::string(1, '\0') + Pack(Kinds()));
    return written ? 0 : 1;
}
