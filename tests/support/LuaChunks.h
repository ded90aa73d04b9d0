#pragma once

#include <lua.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace host::test {

// A bare LuaJIT state with the standard libraries and the given native
// libraries (each opener's module left as a global), for the tests of those
// libraries.
class LuaChunks {
public:
    struct Library {
        const char* name;
        lua_CFunction open;
    };
    explicit LuaChunks(std::initializer_list<Library> libraries);
    ~LuaChunks();
    LuaChunks(const LuaChunks&) = delete;
    LuaChunks& operator=(const LuaChunks&) = delete;

    lua_State* L() const { return mL; }

    // A chunk's results as strings, as tostring makes them; an error fails the test.
    std::vector<std::string> Run(const std::string& chunk);
    // The error a chunk raises, or "no error".
    std::string ErrorOf(const std::string& chunk);
    void SetString(const char* name, std::string_view value);
    // A global's bytes, or "(not a string)".
    std::string GetString(const char* name);

private:
    lua_State* mL;
};

}  // namespace host::test
