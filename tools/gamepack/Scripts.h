#pragma once

#include <filesystem>
#include <string_view>

#include "ContentTree.h"

namespace host::gamepack {

// Builds the script content of a folder of Lua sources, laid out as the
// download cache, for both word sizes ("Lua64" and "Lua32"):
// - the script bundles, named by the host's folder table for the script's
//   path below the prefix, each holding the text assets "<name>.lua.bytes";
// - "luaconfig.ab", whose text asset "LuaConfig" lists the script bundles;
// - loose cache files for the scripts whose names begin with "database".
// The 64-bit form is this machine's LuaJIT bytecode. A 32-bit LuaJIT refuses
// bytecode made by a 64-bit (GC64) one, so the 32-bit form is the source,
// which the VM compiles as it loads it. Every script is compiled either way,
// so a syntax error fails the build. Files not ending in ".lua" are left out
// with a line on standard error. Failures throw std::runtime_error.
class Scripts {
public:
    static void Write(const ContentTree& tree, std::string_view folderTable, const std::filesystem::path& output);
};

}  // namespace host::gamepack
