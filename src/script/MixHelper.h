#pragma once

#include <map>
#include <string>
#include <string_view>

namespace host {

// The name-restoration table. Every function and variable name that the
// binding registers with the script state passes through GetValue, which
// turns the binding's spelling into the name the scripts use. The table is
// made with the scripts and ships enciphered in the installed package as
// "data.txt".
class MixHelper {
public:
    using Map = std::map<std::string, std::string, std::less<>>;

    static constexpr const char* DATA_FILE = "data.txt";  // in the installed package

    static inline Map nameMap;  // binding name -> script name

    // Reads "data.txt" from the installed package, deciphered with the
    // name-table pass phrase. A package without the file gets an empty table
    // (with an information line): content made without a name table keeps
    // the binding's names. A file that does not decipher or does not Parse
    // throws std::runtime_error and leaves the table as it was.
    static void Initialize();

    // Entries "scriptName|bindingName[|more fields...]" separated by single
    // line feeds, fields taken exactly as written. Text that is not UTF-8, an
    // entry with fewer than two fields (an empty line or a final line feed
    // included) or a binding name given twice throws std::runtime_error,
    // naming the line by number but never its names.
    static Map Parse(std::string_view text);

    // The script name for a binding name, or key itself when the table lacks it.
    static const std::string& GetValue(const std::string& key);
};

}  // namespace host
