#pragma once

#include "support/TestSupport.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace host::test {

// Gives each test a fresh temporary directory as the persistent data
// directory (dir / "data") and the package root (dir / "package"), and
// restores the device facts and the clock afterwards.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Changes the facts the test runs with.
    void SetFacts(const std::function<void(platform::DeviceFacts&)>& change);

    std::unique_ptr<TempDir> temp;
    std::filesystem::path dir;
    std::filesystem::path dataDir;
    std::filesystem::path packageDir;

private:
    platform::DeviceFacts mSaved;
};

}  // namespace host::test
