#pragma once

#include <memory>
#include <string>

#include "support/EngineFixture.h"
#include "platform/lua/ClassBinder.h"
#include "platform/lua/LuaError.h"
#include "platform/lua/LuaState.h"

namespace host::test {

// An engine on the example package and a script state that sees every
// described class under its own names, the test's own classes among them.
class ScriptFixture : public platform::EngineTest {
protected:
    explicit ScriptFixture(platform::ScopedTypeRegistration::Types ownTypes = {})
        : EngineTest(std::make_shared<platform::PackageReader>(HOST_SOURCE_DIR "/examples/demo/package")),
          mOwnTypes(ownTypes) {
        platform::lua::BindClasses(state, [](const std::string& name) -> const std::string& { return name; });
    }

    void Run(const std::string& chunk) { state.DoString(chunk, "=test"); }

    // The value of a script expression.
    template <class T>
    T Eval(const std::string& expression) {
        Run("function probe() return " + expression + " end");
        return state.GetFunction("probe").Call<T>();
    }

    std::string ErrorOf(const std::string& chunk) {
        try {
            Run(chunk);
        } catch (const platform::lua::LuaError& e) {
            return e.what();
        }
        return "no error";
    }

    template <class T>
    void SetGlobal(const char* name, T* object) {
        platform::lua::Push(state.L(), object);
        lua_setglobal(state.L(), name);
    }

    platform::lua::LuaState state;

private:
    platform::ScopedTypeRegistration mOwnTypes;
};

}  // namespace host::test
