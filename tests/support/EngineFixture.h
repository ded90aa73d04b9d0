#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/MathPrinters.h"
#include "support/Recorder.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/io/PackageReader.h"

namespace host::platform {

// A fresh engine, default device facts and an empty call record for each
// test. Only one engine may exist at a time.
class EngineTest : public testing::Test {
protected:
    explicit EngineTest(std::shared_ptr<const PackageReader> package = nullptr) : engine(std::move(package)) {
        Device::SetFacts({});
        Recorder::Calls().clear();
    }
    ~EngineTest() override { Device::SetFacts({}); }

    void Frames(int count, double dt) {
        for (int i = 0; i < count; ++i) engine.RunFrame(dt);
    }
    // The calls recorded since the last look.
    std::vector<std::string> TakeCalls() { return std::exchange(Recorder::Calls(), {}); }

    Engine engine;
};

}  // namespace host::platform
