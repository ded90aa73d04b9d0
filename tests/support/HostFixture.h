#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/AppFacade.h"
#include "platform/scene/Engine.h"
#include "platform/base/Log.h"
#include "support/DeviceFixture.h"

namespace host::test {

// A host on the example package: a 1080 x 1920 screen, the package as the
// installed package, a temporary data directory, a fresh facade and start-up
// constants, an engine reading the package, and the log captured. The host
// starts only when the test asks for it.
class HostFixture : public DeviceFixture {
protected:
    // A frame length that is exact in binary, so that virtual times add up
    // without drift.
    static constexpr double kFrame = 0.25;
    static constexpr const char* kPackageId = "com.example.hosttest";

    void SetUp() override;
    void TearDown() override;

    // Takes effect for whatever measures the screen afterwards.
    void SetScreen(int width, int height);
    // Starts the facade on a host object of the test's own, named as the
    // first scene's entry object. The start-up steps, which the folders above
    // core bind to the start, are unbound first: the host gets the managers
    // the test attaches, and no others.
    void StartHost();
    void RunFrames(int count);

    AppFacade& Facade() const { return AppFacade::Instance(); }
    platform::SceneObject& Host() const { return *Facade().MainObject(); }
    // The component type names on an object, in order.
    static std::vector<std::string> ComponentNames(const platform::SceneObject& object);
    // The top-level objects of that name.
    std::vector<platform::SceneObject*> Roots(const std::string& name) const;

    std::unique_ptr<platform::Engine> engine;
    platform::ScopedCapture log;
};

}  // namespace host::test
