#include "support/DeviceFixture.h"

#include <cstdlib>
#include <string>

namespace host::test {

void DeviceFixture::SetUp() {
    mSaved = platform::Device::Facts();
    std::string pattern = (std::filesystem::temp_directory_path() / "host_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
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
    std::filesystem::remove_all(dir);
}

void DeviceFixture::SetFacts(const std::function<void(platform::DeviceFacts&)>& change) {
    auto facts = platform::Device::Facts();
    change(facts);
    platform::Device::SetFacts(std::move(facts));
}

}  // namespace host::test
