#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/lua/LuaFunction.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "script/LuaLooper.h"

namespace host {

// The generic script-host component: it owns the one script state, its
// libraries and binding, and the beat driver. Subclasses say where files
// come from and how the main script starts.
class LuaClient : public platform::Component {
    HOST_OBJECT(LuaClient, platform::Component)

public:
    ~LuaClient() override;

    // The live script-host component, or null.
    static LuaClient* Instance() { return sInstance; }
    static platform::lua::LuaState* GetMainState() { return sInstance ? sInstance->luaState.get() : nullptr; }
    LuaLooper* GetLooper() const { return loop.Get(); }

    void Awake() override;
    void OnApplicationQuit() override { Destroy(); }
    void OnDestroy() override { Destroy(); }

    // Disposes the state and stops the beats and the waits; every script
    // handle empties.
    virtual void Destroy();

    // Runs a script wait as a frame task of this component: after the wait
    // it calls resume. Waits end with the state, so that none calls into a
    // state that is gone. Gives the number that stops it.
    std::uint64_t StartWait(platform::Wait wait, platform::lua::LuaFunction resume);
    void StopWait(std::uint64_t number);

    std::unique_ptr<platform::lua::LuaState> luaState;
    platform::Ref<LuaLooper> loop;
    platform::lua::LuaFunction levelLoaded;  // scene-loaded callback; this host never sets it

protected:
    // The state, its libraries, the binding, then the script files.
    void Init();
    // The file loader the state asks for every script.
    virtual platform::lua::LuaState::FileLoader InitLoader() = 0;
    virtual void LoadLuaFiles() { OnLoadFinished(); }
    virtual void OpenLibs();
    virtual void CallMain();
    virtual void StartMain();
    virtual void Bind();
    virtual void OnLoadFinished();
    void StartLooper();

private:
    void OnSceneLoaded(const platform::Scene& scene);
    platform::Task ResumeAfter(std::uint64_t number, platform::Wait wait, platform::lua::LuaFunction resume);

    static inline LuaClient* sInstance = nullptr;
    int mSceneLoaded = 0;  // subscription to scene loads
    std::map<std::uint64_t, platform::TaskHandle> mWaits;  // by their numbers, while they wait
    std::uint64_t mLastWait = 0;
};

}  // namespace host
