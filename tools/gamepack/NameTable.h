#pragma once

#include <filesystem>
#include <string_view>

namespace host::gamepack {

// The enciphered name table (MixHelper::DATA_FILE) that the host reads from its
// installed package, made from a plain names file of "scriptName|bindingName"
// lines. The file is checked as the host will read it, so that a table the
// host would refuse at start-up is refused here instead. Failures throw
// std::runtime_error.
class NameTable {
public:
    // One final line feed of the names file is dropped (the host allows
    // none); carriage returns are refused, as the host would keep them in
    // the names.
    static void Write(std::string_view names, std::string_view passPhrase, const std::filesystem::path& packageDir);
};

}  // namespace host::gamepack
