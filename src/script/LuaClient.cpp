#include "script/LuaClient.h"

#include "platform/lua/ClassBinder.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "script/LuaLooper.h"
#include "script/LuaWaits.h"
#include "script/MixHelper.h"

namespace host {

HOST_DESCRIBE(LuaClient) { type.HostOnly(); }

LuaClient::~LuaClient() {
    if (sInstance == this) sInstance = nullptr;
}

void LuaClient::Awake() { Init(); }

void LuaClient::Init() {
    // Set here rather than once at creation, so that a restart, which
    // clears it with the old state, makes this component the live one again.
    sInstance = this;
    auto loader = InitLoader();
    luaState = std::make_unique<platform::lua::LuaState>();
    luaState->SetFileLoader(std::move(loader));
    OpenLibs();
    luaState->ClearStack();
    Bind();
    LoadLuaFiles();
    mSceneLoaded = GetEngine().sceneLoaded.Subscribe(
        [this](const platform::Scene& scene, platform::LoadSceneMode) { OnSceneLoaded(scene); });
}

void LuaClient::OpenLibs() {}

void LuaClient::Bind() {
    platform::lua::BindClasses(*luaState, &MixHelper::GetValue);
    RegisterWaits(*luaState, &MixHelper::GetValue);
}

void LuaClient::CallMain() {
    if (auto main = luaState->GetFunction("main")) main.Call();
}

void LuaClient::StartMain() {
    luaState->DoFile("main.lua");
    CallMain();
}

void LuaClient::OnLoadFinished() {
    luaState->Start();
    StartLooper();
    StartMain();
}

void LuaClient::StartLooper() {
    loop = Owner().AddComponent<LuaLooper>();
    loop->luaState = luaState.get();
}

void LuaClient::OnSceneLoaded(const platform::Scene& scene) {
    if (levelLoaded) levelLoaded.Call(scene.buildIndex);
    // Host callbacks made from script functions hold their own handles and
    // release them with themselves: there is no cache to prune here.
}

std::uint64_t LuaClient::StartWait(platform::Wait wait, platform::lua::LuaFunction resume) {
    const std::uint64_t number = ++mLastWait;
    // Entered first: a task that ends at once removes itself as it ends.
    mWaits.emplace(number, platform::TaskHandle{});
    const auto task = StartTask(ResumeAfter(number, std::move(wait), std::move(resume)));
    if (const auto entry = mWaits.find(number); entry != mWaits.end()) entry->second = task;
    return number;
}

void LuaClient::StopWait(std::uint64_t number) {
    if (const auto entry = mWaits.extract(number)) StopTask(entry.mapped());
}

platform::Task LuaClient::ResumeAfter(std::uint64_t number, platform::Wait wait, platform::lua::LuaFunction resume) {
    co_await wait;
    mWaits.erase(number);
    resume.Call();
}

void LuaClient::Destroy() {
    if (!luaState) return;
    for (const auto& [number, task] : mWaits) StopTask(task);
    mWaits.clear();
    GetEngine().sceneLoaded.Unsubscribe(mSceneLoaded);
    levelLoaded.Release();
    if (LuaLooper* looper = loop.Get()) {
        looper->Destroy();
        GetEngine().Destroy(*looper);
    }
    loop = nullptr;
    luaState.reset();
    if (sInstance == this) sInstance = nullptr;
}

}  // namespace host
