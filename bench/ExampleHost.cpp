#include "ExampleHost.h"

#include <unistd.h>

#include <stdexcept>
#include <string>

#include "core/AppFacade.h"
#include "platform/base/Log.h"
#include "platform/device/Device.h"
#include "platform/io/PackageReader.h"
#include "platform/templates/TemplateLibrary.h"
#include "script/LuaManager.h"

namespace host::bench {

ExampleHost::ExampleHost()
    : dir(std::filesystem::temp_directory_path() / ("example-host-bench-" + std::to_string(::getpid()))) {
    auto facts = platform::Device::Facts();
    facts.persistentDataPath = dir.string();
    platform::Device::SetFacts(facts);
    Quiet([this] {
        engine = std::make_unique<platform::Engine>(
            std::make_shared<platform::PackageReader>(HOST_SOURCE_DIR "/examples/demo/package"));
        platform::TemplateLibrary::Of(*engine).LoadScene(0);
        engine->RunFrame(0.25);
    });
    lua = AppFacade::Instance().GetManager<LuaManager>();
    if (!lua) throw std::runtime_error("the host has no script host");
}

ExampleHost::~ExampleHost() {
    Quiet([this] { engine.reset(); });
    AppFacade::Reset();
    std::filesystem::remove_all(dir);
}

void ExampleHost::MuteConsole() { platform::Log::ClearSinks(); }

void ExampleHost::UnmuteConsole() { platform::Log::AddSink(std::make_shared<platform::ConsoleSink>()); }

}  // namespace host::bench
