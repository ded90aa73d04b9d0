#include "platform/scene/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/device/Device.h"
#include "platform/io/PackageReader.h"
#include "platform/io/PersistentStore.h"
#include "platform/scene/Transform.h"

namespace host::platform {
namespace {

Engine* gCurrent = nullptr;

enum ListIndex { kUpdateList, kLateList, kFixedList };
constexpr unsigned kListHooks[3] = {TypeInfo::kUpdate, TypeInfo::kLateUpdate, TypeInfo::kFixedUpdate};

bool DueInFrame(const TaskState& t, const FrameTime& time) {
    switch (t.waiting) {
        case WaitKind::NextFrame: return time.frameCount > t.frame;
        case WaitKind::Seconds: return time.frameCount > t.frame && time.time + kTimeEpsilon >= t.until;
        case WaitKind::RealSeconds:
            return time.frameCount > t.frame && time.unscaledTime + kTimeEpsilon >= t.until;
        case WaitKind::Operation: return t.operation->IsDone();
        default: return false;
    }
}

bool DueAtFixedStep(const TaskState& t, const FrameTime&) { return t.waiting == WaitKind::FixedStep; }

bool DueAtEndOfFrame(const TaskState& t, const FrameTime&) { return t.waiting == WaitKind::EndOfFrame; }

}  // namespace

Engine::Engine(std::shared_ptr<const PackageReader> package)
    : mPackage(std::move(package)), mTweens(mTime) {
    if (gCurrent) throw std::logic_error("an engine is already running");
    gCurrent = this;
}

Engine::~Engine() {
    Shutdown();
    gCurrent = nullptr;
}

bool Engine::IsRunning() { return gCurrent != nullptr; }

Engine& Engine::Current() {
    if (!gCurrent) throw std::logic_error("no engine is running");
    return *gCurrent;
}

PersistentStore& Engine::Store() {
    if (!mStore) mStore = std::make_unique<PersistentStore>(Device::Facts().persistentDataPath + "/prefs.db");
    return *mStore;
}

// A hook that fails in every frame would fill the log with one line a frame:
// the same error in consecutive frames is written once, then counted.
void Engine::ReportError(std::string text) {
    if (text == mRepeated.text && mTime.frameCount <= mRepeated.frame + 1) {
        ++mRepeated.count;
        mRepeated.frame = mTime.frameCount;
        return;
    }
    ReportRepeats();
    Log::Error(text);
    mRepeated = {std::move(text), mTime.frameCount, 0};
}

void Engine::ReportRepeats() {
    if (mRepeated.count == 0) return;
    Log::Error("(the error above came " + std::to_string(mRepeated.count) + " more time" +
               (mRepeated.count == 1 ? "" : "s") + ", until frame " + std::to_string(mRepeated.frame) + ")");
    mRepeated.count = 0;
}

// ---- objects ---------------------------------------------------------------

SceneObject& Engine::NewObject(std::string name, std::unique_ptr<Transform> transform, SceneObject* parent) {
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name), std::move(transform)));
    SceneObject& made = *object;
    if (parent)
        parent->Attach(std::move(object), static_cast<int>(parent->mChildren.size()));
    else
        AttachRoot(std::move(object));
    return made;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    return CreateObject(std::move(name), parent, std::make_unique<Transform>());
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent, std::unique_ptr<Transform> transform) {
    return EnterScene(NewObject(std::move(name), std::move(transform), parent));
}

SceneObject& Engine::EnterScene(SceneObject& object) {
    auto markInScene = [](auto& self, SceneObject& o) -> void {
        o.mInScene = true;
        for (auto& child : o.mChildren) self(self, *child);
    };
    markInScene(markInScene, object);
    object.RefreshActive();
    return object;
}

void Engine::AttachRoot(std::unique_ptr<SceneObject> object) { mRoots.push_back(std::move(object)); }

std::unique_ptr<SceneObject> Engine::DetachRoot(SceneObject& object) {
    auto it = std::find_if(mRoots.begin(), mRoots.end(), [&](auto& r) { return r.get() == &object; });
    auto self = std::move(*it);
    mRoots.erase(it);
    return self;
}

void Engine::Destroy(SceneObject& object) {
    if (object.mDestroyQueued) return;
    object.mDestroyQueued = true;
    mDestroyQueue.emplace_back(&object);
}

void Engine::Destroy(Component& component) {
    if (&component == &component.GetTransform()) {
        Log::Error("A Transform cannot be destroyed; destroy its object " + component.Owner().Path());
        return;
    }
    if (component.mDestroyQueued) return;
    component.mDestroyQueued = true;
    mDestroyQueue.emplace_back(&component);
}

void Engine::DontDestroyOnLoad(SceneObject& object) { object.Root().mSurvivesLoad = true; }

SceneObject* Engine::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        const size_t slash = nameOrPath.find('/');
        for (auto& root : mRoots)
            if (root->Name() == nameOrPath.substr(0, slash))
                if (SceneObject* found = root->Find(nameOrPath.substr(slash + 1));
                    found && found->ActiveInHierarchy())
                    return found;
        return nullptr;
    }
    auto search = [&](auto& self, SceneObject& o) -> SceneObject* {
        if (!o.ActiveInHierarchy()) return nullptr;
        if (o.Name() == nameOrPath) return &o;
        for (auto& child : o.mChildren)
            if (SceneObject* found = self(self, *child)) return found;
        return nullptr;
    };
    for (auto& root : mRoots)
        if (SceneObject* found = search(search, *root)) return found;
    return nullptr;
}

std::vector<SceneObject*> Engine::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    auto search = [&](auto& self, SceneObject& o) -> void {
        if (!o.ActiveInHierarchy()) return;
        if (o.Tag() == tag) found.push_back(&o);
        for (auto& child : o.mChildren) self(self, *child);
    };
    for (auto& root : mRoots) search(search, *root);
    return found;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    auto found = FindObjectsWithTag(tag);
    return found.empty() ? nullptr : found.front();
}

// ---- component lifecycle ---------------------------------------------------

void Engine::Activate(Component& c) {
    if (!c.mOwner->mActiveInHierarchy) return;
    if (!c.mAwake) {
        c.mAwake = true;
        Guarded(c, "Awake", [&] { c.Awake(); });
    }
    if (!c.mEnabled || c.mLive || !c.mOwner->mActiveInHierarchy) return;
    c.mLive = true;
    ++sHierarchyRevision;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.mLive) return;
    if (c.mStarted) {
        List(c);
    } else if (!c.mStartQueued) {
        c.mStartQueued = true;
        mStartQueue.emplace_back(&c);
    }
}

void Engine::Deactivate(Component& c) {
    if (!c.mLive) return;
    c.mLive = false;
    ++sHierarchyRevision;
    Unlist(c);
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::OnEnabledChanged(Component& c) {
    if (c.mEnabled)
        Activate(c);
    else
        Deactivate(c);
}

void Engine::List(Component& c) {
    const unsigned hooks = c.Type().hooks;
    for (int i = 0; i < 3; ++i) {
        if (!(hooks & kListHooks[i]) || c.mSlots[i] >= 0) continue;
        c.mSlots[i] = static_cast<int>(mLists[i].size());
        mLists[i].push_back(&c);
    }
}

void Engine::Unlist(Component& c) {
    for (int i = 0; i < 3; ++i) {
        if (c.mSlots[i] < 0) continue;
        mLists[i][static_cast<size_t>(c.mSlots[i])] = nullptr;
        c.mSlots[i] = -1;
        mListsDirty = true;
    }
}

void Engine::RunStarts() {
    // Only what was queued before this frame starts in it.
    auto queue = std::move(mStartQueue);
    mStartQueue.clear();
    for (auto& ref : queue) {
        Component* c = ref.Get();
        if (!c) continue;
        c->mStartQueued = false;
        if (!c->mLive || c->mStarted) continue;
        c->mStarted = true;
        Guarded(*c, "Start", [&] { c->Start(); });
        if (c->mLive) List(*c);
    }
}

template <void (Component::*Hook)()>
void Engine::Visit(int list, const char* hookName) {
    auto& components = mLists[list];
    const size_t count = components.size();
    for (size_t i = 0; i < count; ++i) {
        if (Component* c = components[i]) Guarded(*c, hookName, [c] { (c->*Hook)(); });
    }
}

void Engine::Compact() {
    if (mListsDirty) {
        for (int i = 0; i < 3; ++i) {
            auto& components = mLists[i];
            std::erase(components, nullptr);
            for (size_t slot = 0; slot < components.size(); ++slot) components[slot]->mSlots[i] = static_cast<int>(slot);
        }
        mListsDirty = false;
    }
    std::erase_if(mTasks, [](const std::unique_ptr<TaskState>& t) { return !t; });
    std::erase_if(mInvokes, [](const std::unique_ptr<InvokeEntry>& e) { return e->cancelled; });
}

template <class F>
void Engine::ForEachActiveComponent(F&& f) {
    std::vector<Ref<Component>> targets;
    auto collect = [&](auto& self, SceneObject& o) -> void {
        if (!o.ActiveInHierarchy()) return;
        for (auto& c : o.mComponents) targets.emplace_back(c.get());
        for (auto& child : o.mChildren) self(self, *child);
    };
    for (auto& root : mRoots) collect(collect, *root);
    for (auto& ref : targets)
        if (Component* c = ref.Get()) f(*c);
}

void Engine::SetApplicationPaused(bool paused) {
    ForEachActiveComponent([&](Component& c) {
        Guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
    });
}

void Engine::Shutdown() {
    if (mShutDown) return;
    mShutDown = true;
    ReportRepeats();
    ForEachActiveComponent([this](Component& c) { Guarded(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
    while (!mRoots.empty()) DestroyNow(*mRoots.back());
    mTasks.clear();
    mInvokes.clear();
}

// ---- destruction -----------------------------------------------------------

void Engine::ProcessDestroys() {
    // Destroy hooks may destroy more; those go in the same pass.
    for (size_t i = 0; i < mDestroyQueue.size(); ++i) {
        Object* o = mDestroyQueue[i].Get();
        if (!o) continue;
        if (auto* object = dynamic_cast<SceneObject*>(o))
            DestroyNow(*object);
        else
            DestroyNow(static_cast<Component&>(*o));
    }
    mDestroyQueue.clear();
}

void Engine::DestroyNow(SceneObject& object) {
    object.mInScene = false;
    object.RefreshActive();
    CallDestroyHooks(object);
    auto owned = object.Detach();
}

void Engine::CallDestroyHooks(SceneObject& object) {
    for (size_t i = 0; i < object.mComponents.size(); ++i) {
        Component& c = *object.mComponents[i];
        if (c.mAwake) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
        StopTasks(c);
        for (auto& e : mInvokes)
            if (e->owner == &c) e->cancelled = true;
    }
    for (auto& child : object.ChildRefs())
        if (child && child->mParent == &object) CallDestroyHooks(*child);
}

void Engine::DestroyNow(Component& component) {
    Deactivate(component);
    if (component.mAwake) Guarded(component, "OnDestroy", [&] { component.OnDestroy(); });
    StopTasks(component);
    for (auto& e : mInvokes)
        if (e->owner == &component) e->cancelled = true;
    auto& list = component.mOwner->mComponents;
    std::erase_if(list, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
}

// ---- frame tasks -----------------------------------------------------------

TaskHandle Engine::StartTask(Component& owner, Task task) {
    auto state = std::make_unique<TaskState>(*this, owner, ++mLastId, std::move(task));
    state->root.mHandle.promise().state = state.get();
    state->resume = state->root.mHandle;
    ++owner.mTaskCount;
    TaskState& s = *state;
    mTasks.push_back(std::move(state));
    const TaskHandle handle{s.id};
    // A task runs at once up to its first wait.
    s.running = true;
    ++mCallDepth;
    s.resume.resume();
    --mCallDepth;
    s.running = false;
    if (s.finished || s.stopped) StopTask(handle);
    return handle;
}

void Engine::StopTask(TaskHandle handle) {
    for (auto& t : mTasks) {
        if (!t || t->id != handle.id) continue;
        if (t->running) {
            t->stopped = true;  // it ends when it next suspends
        } else {
            --t->owner->mTaskCount;
            t.reset();
        }
        return;
    }
}

void Engine::StopTasks(Component& owner) {
    for (size_t i = 0; owner.mTaskCount > 0 && i < mTasks.size(); ++i)
        if (mTasks[i] && mTasks[i]->owner == &owner) StopTask({mTasks[i]->id});
}

void Engine::ResumeTasks(bool (*due)(const TaskState&, const FrameTime&)) {
    const size_t count = mTasks.size();
    for (size_t i = 0; i < count; ++i) {
        TaskState* t = mTasks[i].get();
        if (!t || t->stopped || !due(*t, mTime)) continue;
        t->waiting = WaitKind::None;
        t->operation.reset();
        t->running = true;
        t->resume.resume();
        t = mTasks[i].get();  // the task may have been stopped from inside
        if (!t) continue;
        t->running = false;
        if (t->finished || t->stopped) StopTask({t->id});
    }
}

// ---- repeating calls -------------------------------------------------------

InvokeHandle Engine::AddInvoke(Component& owner, std::function<void()> call, double delay, double interval) {
    mInvokes.push_back(std::make_unique<InvokeEntry>(
        InvokeEntry{++mLastId, &owner, std::move(call), mTime.time + delay, interval}));
    return {mInvokes.back()->id};
}

void Engine::CancelInvoke(InvokeHandle handle) {
    for (auto& e : mInvokes)
        if (e->id == handle.id) e->cancelled = true;
}

void Engine::RunInvokes() {
    const size_t count = mInvokes.size();
    for (size_t i = 0; i < count; ++i) {
        InvokeEntry* e = mInvokes[i].get();
        // Catch up on every interval that passed during a long frame.
        while (!e->cancelled && mTime.time + kTimeEpsilon >= e->next) {
            if (e->interval > 0)
                e->next += e->interval;
            else
                e->cancelled = true;
            auto call = e->call;
            Guarded(*e->owner, "Invoked call", call);
            e = mInvokes[i].get();
        }
    }
}

// ---- frames ----------------------------------------------------------------

void Engine::RunFrame(double dt) {
    mInFrame = true;
    ++mTime.frameCount;
    mTime.unscaledDeltaTime = dt;
    mTime.deltaTime = std::min(dt, mTime.maximumDeltaTime) * mTime.timeScale;
    mTime.unscaledTime += dt;
    mTime.time += mTime.deltaTime;

    // First, so that a task waiting for a request that completes now
    // resumes in this frame. A poll may make another service.
    for (size_t i = 0; i < mServices.size(); ++i) mServices[i].second->Poll();
    RunStarts();
    mFixedAccumulator += mTime.deltaTime;
    while (mFixedAccumulator + kTimeEpsilon >= mTime.fixedDeltaTime) {
        mFixedAccumulator -= mTime.fixedDeltaTime;
        mTime.fixedTime += mTime.fixedDeltaTime;
        Visit<&Component::FixedUpdate>(kFixedList, "FixedUpdate");
        fixedStep.Invoke();
        ResumeTasks(DueAtFixedStep);
    }
    Visit<&Component::Update>(kUpdateList, "Update");
    RunInvokes();
    mTweens.Step();
    ResumeTasks(DueInFrame);
    Visit<&Component::LateUpdate>(kLateList, "LateUpdate");
    render.Invoke();
    ResumeTasks(DueAtEndOfFrame);
    ProcessDestroys();
    Compact();
    if (mRepeated.frame < mTime.frameCount) ReportRepeats();
    mInFrame = false;
    if (mPendingLoad) {
        auto load = std::move(*mPendingLoad);
        mPendingLoad.reset();
        ApplyLoad(std::move(load));
    }
}

bool Engine::AwaitsOthers() const {
    for (const auto& [key, service] : mServices)
        if (service->Busy()) return true;
    return std::any_of(mTasks.begin(), mTasks.end(), [](const std::unique_ptr<TaskState>& t) {
        return t && t->waiting == WaitKind::Operation && !t->operation->IsDone();
    });
}

// ---- scenes and services --------------------------------------------------

void Engine::LoadScene(Scene scene, LoadSceneMode mode, std::function<void()> build) {
    PendingLoad load{std::move(scene), mode, std::move(build)};
    if (mInFrame || mCallDepth > 0)
        mPendingLoad = std::move(load);
    else
        ApplyLoad(std::move(load));
}

void Engine::ApplyLoad(PendingLoad load) {
    if (load.mode == LoadSceneMode::Single) {
        std::vector<SceneObject*> doomed;
        for (auto& root : mRoots)
            if (!root->mSurvivesLoad) doomed.push_back(root.get());
        for (SceneObject* o : doomed) DestroyNow(*o);
        Compact();
    }
    load.build();
    mActiveScene = std::move(load.scene);
    sceneLoaded.Invoke(mActiveScene, load.mode);
}

EngineService& Engine::AddService(const void* key, std::unique_ptr<EngineService> service) {
    mServices.emplace_back(key, std::move(service));
    return *mServices.back().second;
}

}  // namespace host::platform
