#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/HttpClient.h"
#include "platform/SceneObject.h"
#include "platform/TemplateLibrary.h"
#include "platform/Tween.h"

namespace host::platform {

class ObjectTemplate;
class PackageReader;
class PersistentStore;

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
    std::int64_t frameCount = 0;
};

struct Scene {
    std::string name;
    int buildIndex = -1;
};

enum class LoadSceneMode { Single, Additive };

// Owns the scene's objects and runs frames. Each RunFrame(dt) advances the
// clock by dt, then runs, in order: the HTTP poll, pending Starts, fixed steps (each
// followed by the tasks waiting for one), Update, repeating calls, tweens,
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

    // Objects.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject& CreateUIObject(std::string name, SceneObject* parent = nullptr);  // with a UIRect
    // Takes effect at the end of the frame; an object takes its children along.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DontDestroyOnLoad(SceneObject& object);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return mRoots; }
    // An active object by name, or by path from the top when the text has a "/".
    SceneObject* Find(std::string_view nameOrPath) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;

    // Templates and scenes. Failures are logged and give none.
    SceneObject* Instantiate(const ObjectTemplate& objectTemplate, SceneObject* parent = nullptr);
    SceneObject* InstantiateBuiltin(std::string_view name, SceneObject* parent = nullptr);
    TemplateLibrary& Templates() { return mTemplates; }
    // Inside a frame, or from a hook or task, the load happens at the end of
    // the frame, so that no object is destroyed under running code; otherwise
    // at once. False (with a log line) when the scene cannot be read.
    bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    const Scene& ActiveScene() const { return mActiveScene; }
    Event<const Scene&, LoadSceneMode> sceneLoaded;

    // Frames and time.
    void RunFrame(double dt);
    const FrameTime& Time() const { return mTime; }
    void SetTimeScale(double scale) { mTime.timeScale = scale; }
    TweenRunner& Tweens() { return mTweens; }
    // Called once a frame after LateUpdate, when the frame's state is final:
    // a back end draws here.
    Event<> render;
    HttpClient& Http() { return mHttp; }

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
        std::vector<ObjectTemplate> objects;
        Scene scene;
        LoadSceneMode mode;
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
    // Runs a hook or call of c; what it throws is logged.
    template <class F>
    void Guarded(const Component& c, const char* what, F&& f);

    std::shared_ptr<const PackageReader> mPackage;
    std::unique_ptr<PersistentStore> mStore;
    TemplateLibrary mTemplates;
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
    TweenRunner mTweens;
    HttpClient mHttp;
};

}  // namespace host::platform
