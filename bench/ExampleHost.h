#pragma once

#include <filesystem>
#include <memory>

#include "platform/scene/Engine.h"

namespace host {
class LuaManager;
}

namespace host::bench {

// The example host after its preload step: every manager attached and a
// script host with a state, in which a benchmark defines what it calls. The
// console stays quiet meanwhile: the package has no settings file, so the
// boot flow stops with an error.
struct ExampleHost {
    ExampleHost();
    ~ExampleHost();
    ExampleHost(const ExampleHost&) = delete;
    ExampleHost& operator=(const ExampleHost&) = delete;

    // Runs f with the console sink off.
    template <class F>
    static void Quiet(F&& f) {
        MuteConsole();
        f();
        UnmuteConsole();
    }
    static void MuteConsole();
    static void UnmuteConsole();

    std::filesystem::path dir;
    std::unique_ptr<platform::Engine> engine;
    LuaManager* lua = nullptr;
};

}  // namespace host::bench
