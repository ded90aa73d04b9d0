// gamehost: runs the host on an installed package, on the real clock or a
// virtual one, in a window when there is a display, and can write the last frame
// as a picture. SIGUSR1 restarts it in place, as a script's
// GameManager:ExitGame() does: what `gamepack dev` sends after a rebuild.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/ConsoleProgress.h"
#include "app/ErrorPanel.h"
#include "app/InputReplay.h"
#include "boot/GameManager.h"
#include "core/AppFacade.h"
#include "core/Mediator.h"
#include "core/NotiConst.h"
#include "platform/base/Log.h"
#include "platform/device/Device.h"
#include "platform/io/PackageReader.h"
#include "platform/lua/ScriptApiReference.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/SceneDump.h"
#include "platform/templates/TemplateLibrary.h"
#include "platform/ui/EventSystem.h"

// The back end this executable was built with (HOST_BACKEND).
#if defined(HOST_BACKEND_desktop)
#include "platform/backend/desktop/DesktopBackend.h"
using BuiltBackend = host::platform::desktop::DesktopBackend;
#else
#include "platform/backend/null/NullBackend.h"
using BuiltBackend = host::platform::null::NullBackend;
#endif

namespace {

using namespace host::platform;

struct Options {
    std::string package;
    std::string data;
    std::string screen = "1080x1920";
    std::string language = "English";
    std::string packageId = "com.example.gamehost";
    std::optional<long> frames;
    std::optional<double> seconds;
    double frameTime = 1.0 / 60;
    bool virtualClock = false;
    bool headless = false;
    std::string logLevel = "info";
    std::string logFile;
    bool printTree = false;
    std::string screenshot;
    std::optional<double> screenshotDelay;
    bool printApi = false;
    bool strict = false;
    std::string input;
};

constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";

// The longest a frame on the virtual clock waits for the network and other
// threads before game time goes on without them.
constexpr auto kVirtualWait = std::chrono::milliseconds(50);

std::atomic<bool> gStop{false};
std::atomic<bool> gRestart{false};

// --strict: the first error line ends the run.
class FirstError final : public LogSink {
public:
    void Write(LogLevel level, std::string_view) override {
        if (level == LogLevel::Error && !seen.exchange(true)) gStop = true;
    }
    std::atomic<bool> seen{false};
};

// What a package needs to show anything, said once at start-up, once its
// first scene is loaded: each of these alone leaves the screen black or the
// boot without its screen.
void CheckPackage(const PackageReader& package, const Engine& engine) {
    std::vector<std::string> missing;
    for (const char* part : {"templates/PreloadView.json", kDefaultFont})
        if (!package.Exists(part)) missing.push_back(std::string("no ") + part);
    if (std::none_of(engine.Roots().begin(), engine.Roots().end(),
                     [](const std::unique_ptr<SceneObject>& root) { return root->Tag() == "UIRoot"; }))
        missing.push_back("no object tagged \"UIRoot\" at the top of the first scene, " + engine.ActiveScene().name);
    if (missing.empty()) return;
    std::string line = "This package cannot show its game:";
    for (std::size_t i = 0; i < missing.size(); ++i) line += (i ? "; " : " ") + missing[i];
    Log::Warning(line + " (docs/package.md says what each part is for)");
}

// Calls back at every "Startup": each time the scripts start, restarts included.
class StartupHook final : public host::Mediator {
public:
    explicit StartupHook(std::function<void()> started) : Mediator("StartupHook", nullptr), mStarted(std::move(started)) {}
    std::vector<std::string> ListNotificationInterests() const override { return {host::NotiConst::STARTUP}; }
    void HandleNotification(const host::Notification&) override { mStarted(); }

private:
    std::function<void()> mStarted;
};

// Written beside the target and renamed over it, so that a reader never sees
// half a picture.
bool SavePicture(const Screen& screen, const std::string& file) {
    const std::string part = file + ".part.png";
    std::error_code error;
    if (!screen.SavePng(part)) return false;
    std::filesystem::rename(part, file, error);
    if (error) Log::Error("cannot write " + file + ": " + error.message());
    return !error;
}

std::string DefaultDataDir() {
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + "/.local/share/gamehost" : "gamehost-data";
}

// CLI11's own range check prints the largest double in full.
const CLI::Validator kAboveZero(
    [](std::string& text) {
        double value = 0;
        return CLI::detail::lexical_cast(text, value) && value > 0 ? std::string() : "must be above 0, got " + text;
    },
    "> 0");

[[noreturn]] void Fail(const std::string& reason) {
    std::fprintf(stderr, "gamehost: %s\n", reason.c_str());
    std::exit(1);
}

DeviceFacts Facts(const Options& o) {
    DeviceFacts facts;
    int width = 0, height = 0;
    char extra = 0;
    if (std::sscanf(o.screen.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width <= 0 || height <= 0)
        Fail("--screen must be WIDTHxHEIGHT in pixels, got \"" + o.screen + "\"");
    facts.screenWidth = width;
    facts.screenHeight = height;
    facts.systemLanguage = o.language;
    facts.packageId = o.packageId;
    facts.packageRoot = std::filesystem::absolute(o.package).lexically_normal().string();
    facts.persistentDataPath = std::filesystem::absolute(o.data).lexically_normal().string();
    return facts;
}

void SetUpLog(const Options& o) {
    if (o.logLevel == "info")
        Log::SetMinimumLevel(LogLevel::Info);
    else if (o.logLevel == "warning")
        Log::SetMinimumLevel(LogLevel::Warning);
    else if (o.logLevel == "error")
        Log::SetMinimumLevel(LogLevel::Error);
    else
        Fail("--log-level must be info, warning or error, got \"" + o.logLevel + "\"");
    if (!o.logFile.empty()) {
        try {
            Log::AddSink(std::make_shared<FileSink>(o.logFile));
        } catch (const std::exception& e) {
            Fail(e.what());
        }
    }
}

void Run(Engine& engine, const Options& o, Screen* screen, host::ErrorPanel* errors, host::InputReplay* replay) {
    using Clock = std::chrono::steady_clock;
    long frames = 0;
    double elapsed = 0;
    auto last = Clock::now();
    // With --screenshot-delay: when the picture of the latest start is due.
    std::optional<double> shotAt;
    if (o.screenshotDelay)
        host::AppFacade::Instance().RegisterMediator(
            std::make_unique<StartupHook>([&] { shotAt = engine.Time().unscaledTime + *o.screenshotDelay; }));
    auto finished = [&] {
        return gStop || engine.QuitRequested() || (screen && screen->HandleEvents(engine)) ||
               (o.frames && frames >= *o.frames) || (o.seconds && elapsed + 1e-9 >= *o.seconds);
    };
    while (!finished()) {
        double dt = o.frameTime;
        if (o.virtualClock) {
            const auto until = Clock::now() + kVirtualWait;
            while (engine.AwaitsOthers() && !gStop && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            const int fps = Device::TargetFrameRate() > 0 ? Device::TargetFrameRate() : 60;
            std::this_thread::sleep_until(last + std::chrono::duration<double>(1.0 / fps));
            const auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        if (gRestart.exchange(false))
            if (auto* game = host::AppFacade::Instance().GetManager<host::GameManager>()) game->ExitGame();
        if (errors) errors->Show(engine);
        if (replay) replay->PushDue(engine.Time().frameCount + 1, engine.Time().unscaledTime + dt, Input::Of(engine));
        engine.RunFrame(dt);
        elapsed += dt;
        ++frames;
        if (shotAt && engine.Time().unscaledTime + 1e-9 >= *shotAt) {
            SavePicture(*screen, o.screenshot);
            shotAt.reset();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.data = DefaultDataDir();
    CLI::App app{"gamehost: the native host of a game whose rules and screens are scripts."};
    auto* packageOption = app.add_option("--package", o.package, "installed package directory");
    app.add_option("--data", o.data, "writable per-user data directory")->capture_default_str();
    app.add_option("--screen", o.screen, "screen size in pixels, WIDTHxHEIGHT")->capture_default_str();
    app.add_option("--language", o.language, "system language (English, Korean, ChineseSimplified...)")
        ->capture_default_str();
    app.add_option("--package-id", o.packageId, "application package identifier")->capture_default_str();
    app.add_flag("--headless", o.headless, "run without a window even when there is a display");
    auto* screenshot =
        app.add_option("--screenshot", o.screenshot, "write the last frame to this PNG file when the run ends");
    app.add_option("--screenshot-delay", o.screenshotDelay,
                   "also write it this many seconds after each start of the scripts")
        ->check(kAboveZero)
        ->needs(screenshot);
    auto* frames = app.add_option("--frames", o.frames, "stop after this many frames")->check(kAboveZero);
    auto* seconds = app.add_option("--seconds", o.seconds, "stop after this much time")->check(kAboveZero);
    frames->excludes(seconds);
    auto* virtualClock =
        app.add_flag("--virtual-clock", o.virtualClock,
                     "run on a virtual clock: frames of --frame-time follow one another at once, each "
                     "waiting for the network and other threads while they are busy; the device's UTC clock "
                     "moves with it from the real time at start");
    app.add_option("--frame-time", o.frameTime, "seconds per frame on the virtual clock")
        ->check(kAboveZero)
        ->needs(virtualClock)
        ->capture_default_str();
    app.add_option("--log-level", o.logLevel, "lowest level logged: info, warning or error")->capture_default_str();
    app.add_option("--log-file", o.logFile, "also append the log to this file");
    app.add_flag("--print-tree", o.printTree, "print the object tree when the run ends");
    app.add_option("--input", o.input, "replay the pointer and key input of this JSON file (see README.md)");
    app.add_flag("--print-api", o.printApi, "print the script API reference (Markdown) and exit");
    app.add_flag("--strict", o.strict,
                 "end the run with status 1 at the first error: a script error, a refused template, a stopped boot");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "gamehost: %s (see --help)\n", e.what());
        return 2;
    }
    if (o.printApi) {
        std::fputs(lua::ScriptApiReference().c_str(), stdout);
        return 0;
    }
    if (packageOption->count() == 0) {
        std::fprintf(stderr, "gamehost: --package is required (see --help)\n");
        return 2;
    }

    if (!std::filesystem::is_directory(o.package)) Fail("package directory not found: " + o.package);
    std::optional<host::InputReplay> replay;
    if (!o.input.empty()) {
        try {
            replay = host::InputReplay::Load(o.input);
        } catch (const std::exception& e) {
            Fail(e.what());
        }
    }
    Device::SetFacts(Facts(o));
    std::error_code error;
    std::filesystem::create_directories(o.data, error);
    if (error) Fail("cannot create the data directory " + o.data + ": " + error.message());
    SetUpLog(o);
    const auto firstError = std::make_shared<FirstError>();
    // Without --strict a script error is also shown on the screen.
    const auto errorPanel = std::make_shared<host::ErrorPanel>();
    Log::AddSink(o.strict ? std::shared_ptr<LogSink>(firstError) : errorPanel);
    std::signal(SIGINT, [](int) { gStop = true; });
    std::signal(SIGTERM, [](int) { gStop = true; });
    std::signal(SIGUSR1, [](int) { gRestart = true; });

    std::shared_ptr<PackageReader> package;
    try {
        package = std::make_shared<PackageReader>(o.package);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    BuiltBackend backend;
    const Backend::Installation installed(backend);
    const DeviceFacts& facts = Device::Facts();
    std::unique_ptr<Screen> screen = backend.OpenScreen(
        {facts.screenWidth, facts.screenHeight, !o.headless, !o.screenshot.empty(), kDefaultFont}, *package);
    if (!o.screenshot.empty() && !screen) Fail("this build draws no frames, so it cannot write --screenshot");

    Engine engine(package);
    // So that code timed by the wall clock runs the same every time too, the
    // device's clock starts at the real time and moves with the virtual one.
    if (o.virtualClock) {
        const auto start = std::chrono::system_clock::now();
        Device::SetUtcClock([start, &engine] {
            return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::duration<double>(engine.Time().unscaledTime));
        });
    }
    EventSystem::Of(engine);  // the UI takes input from the first frame
    host::AppFacade::Instance().RegisterMediator(std::make_unique<host::ConsoleProgress>());
    if (screen) engine.render.Subscribe([&] { screen->Draw(engine); });
    if (!TemplateLibrary::Of(engine).LoadScene(0)) return 1;
    CheckPackage(*package, engine);
    Run(engine, o, screen.get(), o.strict ? nullptr : errorPanel.get(), replay ? &*replay : nullptr);
    Log::RemoveSink(errorPanel);
    if (o.printTree) std::fputs(SceneDump::Tree(engine).c_str(), stdout);
    engine.Shutdown();
    Device::SetUtcClock({});
    if (!o.screenshot.empty() && !SavePicture(*screen, o.screenshot)) return 1;
    if (firstError->seen) {
        std::fprintf(stderr, "gamehost: the run ended at its first error (--strict)\n");
        return 1;
    }
    return 0;
}
