#include "support/DeviceFixture.h"

#include <string>

namespace host::test {

void DeviceFixture::SetUp() {
    mSaved = platform::Device::Facts();
    temp = std::make_unique<TempDir>();
    dir = temp->path();
    dataDir = dir / "data";
    packageDir = dir / "package";
    std::filesystem::create_directories(dataDir);
    std::filesystem::create_directories(packageDir);
    SetFacts([&](platform::DeviceFacts& facts) {
        facts.persistentDataPath = dataDir.string();
        facts.packageRoot = packageDir.string();
    });
}

void DeviceFixture::TearDown() {
    platform::Device::SetFacts(mSaved);
    platform::Device::SetUtcClock({});
    temp.reset();
}

void DeviceFixture::SetFacts(const std::function<void(platform::DeviceFacts&)>& change) {
    auto facts = platform::Device::Facts();
    change(facts);
    platform::Device::SetFacts(std::move(facts));
}

}  // namespace host::test
