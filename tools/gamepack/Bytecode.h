#pragma once

#include <string>
#include <string_view>

namespace host::gamepack {

// LuaJIT bytecode in a canonical form. LuaJIT writes the keyed part of a
// table constant ({name = 1, ...}) in the order of its hash nodes, and this
// LuaJIT seeds its string hashing at random in every process: the same
// source gives different bytes from one run to the next. Rewriting those
// entries sorted by their encoded key gives bytes that depend on the source
// only; a table's keyed entries have no order a program can rely on.
class Bytecode {
public:
    // The dump with every table constant's keyed entries in order;
    // std::runtime_error for bytes that are not a LuaJIT dump.
    static std::string Canonical(std::string_view dump);
};

}  // namespace host::gamepack
