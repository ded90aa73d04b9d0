#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Tween.h"

namespace host::platform {

class ObjectTemplate;
class PackageReader;
class PersistentStore;

// A part of the host that lives as long as the engine, made on first use by
// the module above that owns it (the HTTP client, the template library). The
// engine polls every service at the start of each frame.
class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void Poll() {}
    // Whether work of other threads is under way that a frame will report.
    virtual bool Busy() const { return false; }
};

// Virtual clocks add up frame times in binary; a wait of 3 s over frames of
// 1/60 s must still end on frame 180. Times this close count as reached.
constexpr double kTimeEpsilon = 1e-9;

struct FrameTime {
    double time = 0;          // scaled game time at this frame, seconds
    double unscaledTime = 0;  // real (or virtual real) time at this frame
    double fixedTime = 0;     // time of the last fixed step
    double deltaTime = 0;     // scaled length of this frame
    double unscaledDeltaTime = 0;
    double timeScale = 1;
    double fixedDeltaTime = 0.02;
    // The longest a frame counts for in game time: after a stall, a
    // breakpoint or a resume from a pause the game goes on from where it
    // was instead of running every fixed step and repeating call it missed.
    // Unscaled time keeps the real length, so it tells how far game time
    // fell behind.
    double maximumDeltaTime = 1.0 / 3;
    std::int64_t frameCount = 0;
};

struct Scene {
    std::string name;
    int buildIndex = -1;
};

enum class LoadSceneMode { Single, Additive };

// Owns the scene's objects and runs frames. Each RunFrame(dt) advances the
// clock by dt, then runs, in order: the services' polls, pending Starts, fixed steps (each
// followed by fixedStep, the 2D physics, and the tasks waiting for one), Update, repeating calls, tweens,
// the tasks waiting for a frame, seconds or an operation, LateUpdate,
// render, the end-of-frame tasks, and the destruction of everything
// destroyed during the frame. The clock is whatever the caller says: virtual in tests and
// headless runs, measured in the executable.
class Engine {
public:
    explicit Engine(std::shared_ptr<const PackageReader> package = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; there is one at a time.
    static Engine& Current();
    static bool IsRunning();  // whether there is one now

    // Objects.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // The same with a transform of a kind of Transform (a UI rectangle).
    SceneObject& CreateObject(std::string name, SceneObject* parent, std::unique_ptr<Transform> transform);
    // Takes effect at the end of the frame; an object takes its children along.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DontDestroyOnLoad(SceneObject& object);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return mRoots; }
    // An active object by name, or by path from the top when the text has a "/".
    SceneObject* Find(std::string_view nameOrPath) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;

    // Scenes. A Single load destroys every object that does not survive
    // loads, then `build` makes the scene's objects; an Additive one only
    // builds. Inside a frame, or from a hook or task, the load happens at the
    // end of the frame, so that no object is destroyed under running code;
    // otherwise at once.
    void LoadScene(Scene scene, LoadSceneMode mode, std::function<void()> build);
    const Scene& ActiveScene() const { return mActiveScene; }
    // The installed package; null when the engine runs without one.
    const std::shared_ptr<const PackageReader>& Package() const { return mPackage; }
    Event<const Scene&, LoadSceneMode> sceneLoaded;

    // Frames and time.
    void RunFrame(double dt);
    // Whether the game waits on other threads: a task on an operation not
    // done yet, or a busy service. A virtual clock waits for them, so that
    // game time does not run ahead of the network.
    bool AwaitsOthers() const;
    const FrameTime& Time() const { return mTime; }
    void SetTimeScale(double scale) { mTime.timeScale = scale; }
    void SetMaximumDeltaTime(double seconds) { mTime.maximumDeltaTime = seconds; }
    TweenRunner& Tweens() { return mTweens; }
    // Called once a frame after LateUpdate, when the frame's state is final:
    // a back end draws here.
    Event<> render;
    // Called in each fixed step after FixedUpdate, before the tasks waiting
    // for the step: 2D physics runs here.
    Event<> fixedStep;

    // The service of type S (an EngineService, made from the engine when it
    // takes one, otherwise by default) of this engine.
    template <class S>
    S& Service();

    // The persistent store, "prefs.db" in the data directory, opened on first use.
    PersistentStore& Store();

    // Application events.
    void SetApplicationPaused(bool paused);
    void RequestQuit() { mQuitRequested = true; }
    bool QuitRequested() const { return mQuitRequested; }
    // Sends OnApplicationQuit and destroys every object.
    void Shutdown();

    // Used by components.
    TaskHandle StartTask(Component& owner, Task task);
    void StopTask(TaskHandle handle);
    void StopTasks(Component& owner);
    InvokeHandle AddInvoke(Component& owner, std::function<void()> call, double delay, double interval);
    void CancelInvoke(InvokeHandle handle);
    void OnEnabledChanged(Component& component);
    // Runs a hook or call of c; what it throws is logged. False when it threw.
    template <class F>
    bool Guarded(const Component& c, const char* what, F&& f);
    // Changes whenever an object comes or goes, moves in the hierarchy or
    // changes activity, and whenever a component starts or stops being live:
    // what caches of the scene's shape compare. One count for all engines,
    // so that a cache never takes a new engine's objects for an old one's.
    static std::uint64_t HierarchyRevision() { return sHierarchyRevision; }

private:
    friend class SceneObject;
    friend class ObjectTemplate;

    struct InvokeEntry {
        std::uint64_t id;
        Component* owner;
        std::function<void()> call;
        double next;
        double interval;  // 0 for a single call
        bool cancelled = false;
    };
    struct PendingLoad {
        Scene scene;
        LoadSceneMode mode;
        std::function<void()> build;
    };

    // Objects are made outside the scene, then brought in: hooks run then.
    SceneObject& NewObject(std::string name, std::unique_ptr<Transform> transform, SceneObject* parent);
    SceneObject& EnterScene(SceneObject& object);
    void AttachRoot(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> DetachRoot(SceneObject& object);

    void Activate(Component& c);
    void Deactivate(Component& c);
    void List(Component& c);
    void Unlist(Component& c);
    void RunStarts();
    template <void (Component::*Hook)()>
    void Visit(int list, const char* hookName);
    void RunInvokes();
    void ResumeTasks(bool (*due)(const TaskState&, const FrameTime&));
    void ProcessDestroys();
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);
    void CallDestroyHooks(SceneObject& object);
    void Compact();
    void ApplyLoad(PendingLoad load);
    template <class F>
    void ForEachActiveComponent(F&& f);

    EngineService& AddService(const void* key, std::unique_ptr<EngineService> service);
    void ReportError(std::string text);
    void ReportRepeats();

    std::shared_ptr<const PackageReader> mPackage;
    std::unique_ptr<PersistentStore> mStore;
    std::vector<std::unique_ptr<SceneObject>> mRoots;
    FrameTime mTime;
    double mFixedAccumulator = 0;
    bool mInFrame = false;
    int mCallDepth = 0;  // hooks, calls and task steps running now
    bool mQuitRequested = false;
    bool mShutDown = false;
    Scene mActiveScene;
    std::optional<PendingLoad> mPendingLoad;

    std::vector<Component*> mLists[3];  // Update, LateUpdate, FixedUpdate
    bool mListsDirty = false;
    std::vector<Ref<Component>> mStartQueue;
    std::vector<Ref<Object>> mDestroyQueue;
    std::vector<std::unique_ptr<TaskState>> mTasks;
    std::vector<std::unique_ptr<InvokeEntry>> mInvokes;
    std::uint64_t mLastId = 0;
    static inline std::uint64_t sHierarchyRevision = 0;
    TweenRunner mTweens;
    struct {
        std::string text;
        std::int64_t frame = -1;
        int count = 0;  // times it came again since it was written
    } mRepeated;
    // Last, so that services go before the objects' remains.
    std::vector<std::pair<const void*, std::unique_ptr<EngineService>>> mServices;
};

template <class F>
bool Engine::Guarded(const Component& c, const char* what, F&& f) {
    ++mCallDepth;
    bool ran = false;
    try {
        f();
        ran = true;
    } catch (const std::exception& e) {
        ReportError(std::string(what) + " of " + c.Type().name + " on " + c.Owner().Path() + ": " + e.what());
    } catch (...) {
        ReportError(std::string(what) + " of " + c.Type().name + " on " + c.Owner().Path() + " failed");
    }
    --mCallDepth;
    return ran;
}

template <class S>
S& Engine::Service() {
    static const char key = 0;  // one address per service type
    for (auto& [k, service] : mServices)
        if (k == &key) return static_cast<S&>(*service);
    if constexpr (std::is_constructible_v<S, Engine&>)
        return static_cast<S&>(AddService(&key, std::make_unique<S>(*this)));
    else
        return static_cast<S&>(AddService(&key, std::make_unique<S>()));
}

}  // namespace host::platform
