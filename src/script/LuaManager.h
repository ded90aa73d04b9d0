#pragma once

#include <memory>
#include <string>

#include "core/IManager.h"
#include "platform/scene/Task.h"
#include "script/LuaClient.h"
#include "script/LuaLoader.h"

namespace host {

// The host's script host: scripts come from the script bundles through
// LuaLoader, and the start-up command starts them with Initialize once the
// content is current.
class LuaManager : public LuaClient, public IManager {
    HOST_OBJECT(LuaManager, LuaClient)

public:
    // Loads the script bundles, starts the state, runs "main.lua" and its
    // "main", then starts the beats. A missing "main.lua" throws.
    void Initialize() override;
    // Disposes the state, waits a frame, builds a new one, waits a frame.
    platform::Task Restart();
    // The script function at a dotted global path; empty (with a log line)
    // when there is no state or no such function.
    platform::lua::LuaFunction GetFunction(const std::string& name) const;

    void OnApplicationPause(bool isPause) override;
    void Destroy() override;

    std::unique_ptr<LuaLoader> luaLoader;
    platform::lua::LuaFunction appPaused;
    platform::lua::LuaFunction appResume;

protected:
    platform::lua::LuaState::FileLoader InitLoader() override;
    void LoadLuaFiles() override {}
    void OpenLibs() override;
    void StartMain() override;
};

}  // namespace host
