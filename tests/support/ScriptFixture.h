#pragma once

#include <memory>
#include <string>

#include "support/EngineFixture.h"
#include "platform/lua/ClassBinder.h"
#include "platform/lua/LuaError.h"
#include "platform/lua/LuaState.h"

namespace host::test {

// A script state that sees the described classes under their own names,
// bound when the test asks, with what tests do in it.
class TestScriptState : public platform::lua::LuaState {
public:
    void BindClasses() {
        platform::lua::BindClasses(*this, [](const std::string& name) -> const std::string& { return name; });
    }

    void Run(const std::string& chunk) { DoString(chunk, "=test"); }

    // The value of a script expression.
    template <class T>
    T Eval(const std::string& expression) {
        Run("function probe() return " + expression + " end");
        return GetFunction("probe").Call<T>();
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
        platform::lua::Push(L(), object);
        lua_setglobal(L(), name);
    }
};

// An engine on the example package and a script state that sees every
// described class under its own names, the test's own classes among them.
class ScriptFixture : public platform::EngineTest {
protected:
    explicit ScriptFixture(platform::ScopedTypeRegistration::Types ownTypes = {})
        : EngineTest(std::make_shared<platform::PackageReader>(HOST_SOURCE_DIR "/examples/demo/package")),
          mOwnTypes(ownTypes) {
        state.BindClasses();
    }

    void Run(const std::string& chunk) { state.Run(chunk); }
    template <class T>
    T Eval(const std::string& expression) {
        return state.Eval<T>(expression);
    }
    std::string ErrorOf(const std::string& chunk) { return state.ErrorOf(chunk); }
    template <class T>
    void SetGlobal(const char* name, T* object) {
        state.SetGlobal(name, object);
    }

    TestScriptState state;

private:
    platform::ScopedTypeRegistration mOwnTypes;
};

}  // namespace host::test
