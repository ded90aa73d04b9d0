#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace host::platform {

// Appends "<object name>.<hook>" to one shared list for every hook it gets,
// then runs its action, so that a test can act from inside any hook.
// Templates find it by name only while the test registers it.
class Recorder : public Component {
    HOST_OBJECT(Recorder, Component)

public:
    static std::vector<std::string>& Calls();

    std::function<void(std::string_view hook)> action;

    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Record("OnApplicationQuit"); }

private:
    void Record(std::string_view hook);
};

}  // namespace host::platform
