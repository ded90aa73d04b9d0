#include "BootBench.h"

#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/AppConst.h"
#include "core/AppFacade.h"
#include "platform/backend/desktop/OffscreenFrame.h"
#include "platform/backend/desktop/TtfFont.h"
#include "platform/base/Log.h"
#include "platform/io/PackageReader.h"
#include "platform/io/PersistentStore.h"
#include "platform/scene/Engine.h"
#include "platform/templates/TemplateLibrary.h"
#include "util/Util.h"

namespace host::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;
// Long enough for any of the boots measured; a boot stuck in its retries
// fails the benchmark instead of holding it for ever.
constexpr auto kGiveUp = std::chrono::seconds(120);

// Notes when the boot sends "Startup", and the last error on the way there;
// keeps the lines when asked to.
class StartupSink final : public platform::LogSink {
public:
    explicit StartupSink(bool keepLines) : mKeepLines(keepLines) {}

    void Write(platform::LogLevel level, std::string_view message) override {
        const std::lock_guard lock(mMutex);
        if (message == "App Startup...") mStartup = Clock::now();
        if (level == platform::LogLevel::Error) mLastError = message;
        if (mKeepLines) mLines.emplace_back(message);
    }
    std::vector<std::string> TakeLines() {
        const std::lock_guard lock(mMutex);
        return std::exchange(mLines, {});
    }
    std::optional<Clock::time_point> Startup() const {
        const std::lock_guard lock(mMutex);
        return mStartup;
    }
    std::string LastError() const {
        const std::lock_guard lock(mMutex);
        return mLastError;
    }

private:
    mutable std::mutex mMutex;  // the worker thread logs too
    const bool mKeepLines;
    std::vector<std::string> mLines;
    std::optional<Clock::time_point> mStartup;
    std::string mLastError = "(none)";
};

}  // namespace

BootBench::BootBench(std::chrono::milliseconds answerDelay) : mServer(std::make_unique<httplib::Server>()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "host_bench_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    mDir = pattern;
    std::filesystem::copy(HOST_SOURCE_DIR "/examples/demo/package", mDir / "package",
                          std::filesystem::copy_options::recursive);
    mFacts = platform::Device::Facts();
    mFacts.persistentDataPath = (mDir / "data").string();
    mFacts.packageRoot = (mDir / "package").string();
    // As on a device that has unpacked this version's package before.
    platform::PersistentStore(mFacts.persistentDataPath + "/prefs.db").SetString("Version", kVersion);

    // Every request of a boot on one connection, as a real server allows.
    mServer->set_keep_alive_max_count(1'000'000);
    // Headers and body go out in separate writes; Nagle's algorithm would
    // hold the body back for a delayed acknowledgement.
    mServer->set_tcp_nodelay(true);
    mPort = mServer->bind_to_any_port("127.0.0.1");
    if (mPort <= 0) throw std::runtime_error("cannot bind the content server");
    WriteFile(mDir / "package/Setting.xml",
              "<?xml version=\"1.0\"?>\n<settings>\n  <setting version=\"" + std::string(kVersion) +
                  "\" build=\"10\" channel=\"bench\" server=\"" + Url("/config") + "\" />\n</settings>\n");
    ConfigExtra("");
    WriteFile(Bundles() / "version.txt", "");
    WriteFile(mDir / "site/content/data/xversion.txt", "");
    if (!mServer->set_mount_point("/", (mDir / "site").string())) throw std::runtime_error("cannot serve the site");
    if (answerDelay.count() > 0)
        mServer->set_pre_routing_handler([answerDelay](const httplib::Request&, httplib::Response&) {
            std::this_thread::sleep_for(answerDelay);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    mThread = std::thread([this] { mServer->listen_after_bind(); });
    // A stop before the accept loop runs would be lost.
    while (!mServer->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

BootBench::~BootBench() {
    mServer->stop();
    mThread.join();
    std::filesystem::remove_all(mDir);
}

std::string BootBench::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
}

void BootBench::ConfigExtra(const std::string& lines) {
    WriteFile(mDir / "site/config" / kVersion / "config.txt", "ASSET#" + Url("/content/") + "\n" + lines);
}

std::string BootBench::ManifestLine(const std::string& name, std::string_view bytes) {
    return name + "|" + Util::MD5(bytes) + "|" + std::to_string(bytes.size()) + "\n";
}

void BootBench::WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void BootBench::Sync() { ::sync(); }

double BootBench::Boot() { return Run(false, nullptr); }

std::vector<BootBench::Frame> BootBench::BootFrames() {
    std::vector<Frame> frames;
    Run(true, &frames);
    return frames;
}

double BootBench::Run(bool keepLines, std::vector<Frame>* frames) {
    const platform::DeviceFacts saved = platform::Device::Facts();
    platform::Device::SetFacts(mFacts);
    AppFacade::Reset();
    AppConst::Reset();
    auto sink = std::make_shared<StartupSink>(keepLines);
    platform::Log::ClearSinks();
    platform::Log::AddSink(sink);

    std::optional<Clock::time_point> startup;
    const auto start = Clock::now();
    {
        const auto package = std::make_shared<platform::PackageReader>(mFacts.packageRoot);
        platform::Engine engine(package);
        // Frames measured one by one are drawn as well, as the desktop host draws them.
        std::optional<platform::desktop::OffscreenFrame> screen;
        if (frames)
            screen.emplace(mFacts.screenWidth, mFacts.screenHeight,
                           platform::desktop::TtfFont::FromPackage(*package, "fonts/DejaVuSans.ttf"));
        if (platform::TemplateLibrary::Of(engine).LoadScene(0))
            while (!(startup = sink->Startup()) && Clock::now() - start < kGiveUp) {
                const auto frameStart = Clock::now();
                engine.RunFrame(kFrame);
                if (!frames) continue;
                screen->Draw(engine);
                frames->push_back({std::chrono::duration<double>(Clock::now() - frameStart).count(),
                                   sink->TakeLines()});
            }
    }

    AppFacade::Reset();
    AppConst::Reset();
    platform::Log::ClearSinks();
    platform::Log::AddSink(std::make_shared<platform::ConsoleSink>());
    platform::Device::SetFacts(saved);
    if (!startup) throw std::runtime_error("the boot did not reach Startup; last error: " + sink->LastError());
    return std::chrono::duration<double>(*startup - start).count();
}

}  // namespace host::bench
