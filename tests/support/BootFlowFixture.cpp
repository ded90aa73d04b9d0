#include "support/BootFlowFixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "boot/PreloadView.h"
#include "core/AppConst.h"
#include "core/NotiConst.h"
#include "core/PreloadViewData.h"
#include "core/AppFacade.h"
#include "support/ChildProcess.h"
#include "platform/base/Strings.h"
#include "platform/crypto/Ed25519.h"
#include "platform/ui/Image.h"
#include "platform/io/PackageReader.h"
#include "platform/io/PersistentStore.h"
#include "platform/ui/Text.h"
#include "util/Util.h"
#include "support/StartupBundles.h"
#include "platform/templates/TemplateLibrary.h"

namespace host::test {
namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Keeps every progress text, including those replaced within one frame.
class ShownRecorder : public Mediator {
public:
    explicit ShownRecorder(std::shared_ptr<std::vector<std::string>> shown)
        : Mediator("ShownRecorder", nullptr), mShown(std::move(shown)) {}
    std::vector<std::string> ListNotificationInterests() const override { return {NotiConst::UPDATE_PROGRESS}; }
    void HandleNotification(const Notification& n) override {
        auto& data = *std::any_cast<std::shared_ptr<PreloadViewData>>(n.Body());
        mShown->push_back(PreloadView::ProgressText(data.label, data.progress));
    }

private:
    std::shared_ptr<std::vector<std::string>> mShown;
};

}  // namespace

void BootFlowFixture::SetUp() {
    DeviceFixture::SetUp();
    site = dir / "site";
    std::filesystem::create_directories(site);
    server = std::make_unique<TestHttpServer>(site.string());
    SetFacts([](platform::DeviceFacts& facts) {
        facts.screenWidth = 1080;
        facts.screenHeight = 1920;
        facts.systemLanguage = "English";
        facts.pointerSize = 8;
    });
    const std::filesystem::path example = HOST_SOURCE_DIR "/examples/demo/package";
    std::filesystem::copy(example, packageDir, std::filesystem::copy_options::recursive);
    UseServer(server->Url(""));
    Publish("android", {});
    Publish("data", {});
    AppConst::Reset();
    AppFacade::Reset();
}

void BootFlowFixture::TearDown() {
    Stop();
    server.reset();
    AppFacade::Reset();
    AppConst::Reset();
    DeviceFixture::TearDown();
}

void BootFlowFixture::UseServer(const std::string& address) {
    base = address;
    WriteSetting("version=\"1.0\" build=\"10\" channel=\"test\" server=\"" + base + "/config\"");
    WriteConfig(ContentConfig());
}

void BootFlowFixture::WriteSetting(const std::string& attributes) {
    WriteFile(packageDir / "Setting.xml",
              "<?xml version=\"1.0\"?>\n<settings>\n  <setting " + attributes + " />\n</settings>\n");
}

void BootFlowFixture::WriteConfig(const std::string& text) {
    WriteFile(site / "config" / kVersion / "config.txt", text);
}

std::string BootFlowFixture::ContentConfig(const std::string& extra) const {
    return "ASSET#" + base + "/content/\n" + extra;
}

std::string BootFlowFixture::Manifest(const Files& files) {
    std::string text;
    for (auto& [name, bytes] : files) text += name + "|" + Util::MD5(bytes) + "|" + std::to_string(bytes.size()) + "\n";
    return text;
}

void BootFlowFixture::Publish(const std::string& folder, const Files& files) {
    const auto root = site / "content" / folder;
    for (auto& [name, bytes] : files) WriteFile(root / name, bytes);
    WriteFile(root / (folder == "data" ? "xversion.txt" : "version.txt"), Manifest(files));
}

void BootFlowFixture::Pack(const Files& files) {
    const auto source = dir / "packaged";
    for (auto& [name, bytes] : files) WriteFile(source / name, bytes);
    auto result = GamepackProcess::Run({"archive", source.string(), "-o", (packageDir / "ab.zip").string()});
    ASSERT_EQ(result.status, 0) << result.err;
}

void BootFlowFixture::Sign(const std::string& folder, const std::string& privateKey) {
    const auto manifest = site / "content" / folder / (folder == "data" ? "xversion.txt" : "version.txt");
    std::ifstream in(manifest, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    WriteFile(manifest.string() + ".sig", platform::ToHex(platform::Ed25519::Sign(privateKey, text)) + "\n");
}

void BootFlowFixture::TrustKey(const std::string& publicKey) {
    WriteFile(dataDir / "keys.json", "{\"manifest\": \"" + platform::ToHex(publicKey) + "\"}");
}

void BootFlowFixture::Cache(const std::string& manifestName, const Files& files) {
    for (auto& [name, bytes] : files) WriteFile(CachePath() / name, bytes);
    WriteFile(CachePath() / manifestName, Manifest(files));
}

void BootFlowFixture::Start(bool markExtracted) {
    Stop();
    AppFacade::Reset();
    AppConst::Reset();
    log = std::make_unique<platform::ScopedCapture>();
    engine = std::make_unique<platform::Engine>(std::make_shared<platform::PackageReader>(packageDir.string()));
    if (markExtracted) engine->Store().SetString("Version", kVersion);
    WriteStartupBundles(CachePath());
    mShown->clear();
    AppFacade::Instance().RegisterMediator(std::make_shared<ShownRecorder>(mShown));
    ASSERT_TRUE(platform::TemplateLibrary::Of(*engine).LoadScene(0));
}

void BootFlowFixture::Stop() {
    engine.reset();
    log.reset();
}

bool BootFlowFixture::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        engine->RunFrame(kFrame);
        // Transfers and the worker run in real time; give them a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool BootFlowFixture::StartedUp() const { return log && (*log)->Contains("App Startup..."); }

std::string BootFlowFixture::ScreenText() const {
    auto* text = engine->Find("UIRoot/PreloadView/Progress/Text");
    return text ? text->GetComponent<platform::Text>()->text : "(no preload screen)";
}

bool BootFlowFixture::WasShown(const std::string& text) const {
    return std::find(mShown->begin(), mShown->end(), text) != mShown->end();
}

float BootFlowFixture::ScreenProgress() const {
    auto* bar = engine->Find("UIRoot/PreloadView/Progress/Slider");
    return bar ? bar->GetComponent<platform::Image>()->FillAmount() : -1;
}

std::string BootFlowFixture::CachedFile(const std::string& name) const {
    std::ifstream in(CachePath() / name, std::ios::binary);
    if (!in) return "(missing)";
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<TestHttpServer::Request> BootFlowFixture::Fetches(const std::string& path) const {
    return server->RequestsFor(path);
}

}  // namespace host::test
