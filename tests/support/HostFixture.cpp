#include "support/HostFixture.h"

#include <memory>

#include "core/AppConst.h"
#include "core/Command.h"
#include "core/NotiConst.h"
#include "platform/device/Device.h"
#include "platform/io/PackageReader.h"

namespace host::test {
namespace {

// Takes the place of a start-up step.
class Unbound : public Command {
public:
    void Execute(const Notification&) override {}
};

}  // namespace

void HostFixture::SetUp() {
    DeviceFixture::SetUp();
    SetFacts([](platform::DeviceFacts& facts) {
        facts.screenWidth = 1080;
        facts.screenHeight = 1920;
        facts.packageId = kPackageId;
        facts.packageRoot = HOST_SOURCE_DIR "/examples/demo/package";
    });
    platform::Device::RequestKeepAwake(false);
    platform::Device::RequestFrameRate(-1);
    AppFacade::Reset();
    AppConst::Reset();
    engine = std::make_unique<platform::Engine>(
        std::make_shared<platform::PackageReader>(platform::Device::Facts().packageRoot));
}

void HostFixture::TearDown() {
    engine.reset();
    AppFacade::Reset();
    AppConst::Reset();
    DeviceFixture::TearDown();
}

void HostFixture::SetScreen(int width, int height) {
    SetFacts([&](platform::DeviceFacts& facts) {
        facts.screenWidth = width;
        facts.screenHeight = height;
    });
}

void HostFixture::StartHost() {
    Facade().RegisterCommand<Unbound>(NotiConst::SPLASH);
    Facade().Startup(engine->CreateObject("Main"));
}

void HostFixture::RunFrames(int count) {
    for (int i = 0; i < count; ++i) engine->RunFrame(kFrame);
}

std::vector<std::string> HostFixture::ComponentNames(const platform::SceneObject& object) {
    std::vector<std::string> names;
    for (auto& component : object.Components()) names.push_back(component->Type().name);
    return names;
}

std::vector<platform::SceneObject*> HostFixture::Roots(const std::string& name) const {
    std::vector<platform::SceneObject*> found;
    for (auto& root : engine->Roots())
        if (root->Name() == name) found.push_back(root.get());
    return found;
}

}  // namespace host::test
