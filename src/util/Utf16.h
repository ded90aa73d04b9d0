#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Measures UTF-8 text in UTF-16 code units, the unit in which script-facing
// string indices and lengths count. A byte that does not start a well-formed
// UTF-8 sequence counts as one unit on its own.
class Utf16 {
public:
    struct Prefix {
        std::size_t bytes = 0;    // length of the prefix in UTF-8 bytes
        std::size_t units = 0;    // its length in UTF-16 code units
        bool splitsPair = false;  // the limit falls inside a surrogate pair
    };

    // The longest prefix of text that has at most `units` code units.
    static Prefix PrefixOf(std::string_view text, std::size_t units);

    // UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
    static std::string ToUtf8(std::u16string_view text);
    // UTF-8 text as UTF-16; a byte that starts no well-formed sequence
    // becomes U+FFFD.
    static std::u16string FromUtf8(std::string_view text);
};

}  // namespace host
