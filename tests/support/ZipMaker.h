#pragma once

#include <string>
#include <vector>

namespace host::test {

// Builds zip archives in memory with libzip's writing side.
class ZipMaker {
public:
    enum class Method { Deflate, Store };
    struct Item {
        std::string name;  // taken as it is: "dir/" makes a folder entry, "a\\b" keeps its backslash
        std::string bytes;
        Method method = Method::Deflate;
    };

    static std::string Make(const std::vector<Item>& items, const std::string& comment = {});
};

}  // namespace host::test
