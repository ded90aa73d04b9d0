#include "boot/GameManager.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/AssetManager.h"
#include "boot/PreloadMediator.h"
#include "core/AppConst.h"
#include "core/AppFacade.h"
#include "core/Config.h"
#include "core/HostLog.h"
#include "core/NotiConst.h"
#include "layers/LayerManager.h"
#include "net/ThreadManager.h"
#include "platform/base/Files.h"
#include "platform/base/Strings.h"
#include "platform/crypto/Ed25519.h"
#include "platform/device/Device.h"
#include "platform/http/HttpClient.h"
#include "platform/io/PersistentStore.h"
#include "platform/io/XmlReader.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/templates/TemplateLibrary.h"
#include "script/LuaManager.h"
#include "util/FileDigests.h"
#include "util/Util.h"

namespace host {

using platform::Wait;

HOST_DESCRIBE(GameManager) {
    type.Method<&GameManager::ExitGame>("ExitGame").Method<&GameManager::RepairGame>("RepairGame");
}

const char* const GameManager::LANG[13] = {
    "Loading config file",
    "Your client version is too low, please update!",
    "Extracting files",
    "Extract finish",
    "Check game version",
    "Failed to check game version: ",
    "Check config version",
    "Failed to check config version:",
    "Update file",
    "Failed to update: ",
    "Update config",
    "Failed to update: ",
    "Update complete",
};
static_assert(std::size(GameManager::LANG) == GameManager::UPDATE_COMPLETE + 1, "a name for every text");

struct GameManager::Manifest {
    // Where its files are served; read at each use, as a restart refills the
    // config table it comes from.
    std::string (*baseUrl)();
    const char* setting;  // the config key that gives the base address
    const char* file;     // the same name on the server and in the cache
    const char* checkLog;
    const char* checkFailureLog;
    LangText checking, checkFailed, updating, updateFailed;
};

struct GameManager::ManifestCheck {
    bool fetched = false;
    std::string text;  // as received; cached once every listed file is in
    VersionTable remote;
    std::vector<std::string> files;  // to fetch, in manifest order

    // The manifest's sizes of the files to fetch, added up.
    std::uint64_t Bytes() const {
        std::uint64_t total = 0;
        for (const std::string& name : files)
            if (auto it = remote.sizes.find(name); it != remote.sizes.end()) total += it->second;
        return total;
    }
};

namespace {

constexpr const char* kVersionKey = "Version";
// A manifest's signature is served beside it: "version.txt.sig".
constexpr const char* kSignatureSuffix = ".sig";

// Why a manifest's signature does not prove it came from the holder of the
// configured key; empty when it does.
std::string SignatureError(const std::string& key, std::string_view manifest, std::string_view signatureText) {
    const auto signature = platform::FromHex(platform::TrimBlanks(signatureText));
    if (!signature || signature->size() != platform::Ed25519::kSignatureSize)
        return "its signature is not 128 hexadecimal digits";
    if (!platform::Ed25519::Verify(key, manifest, *signature))
        return "its signature does not match: the manifest was not signed with the configured key";
    return {};
}

std::string Stamp() { return "?r=" + std::to_string(Util::GetTime()); }

// A whole decimal number, blanks around it allowed; value is untouched otherwise.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    text = platform::TrimBlanks(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    T parsed{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// A word on the config's address setting when it cannot be right, for the
// log line of a failed manifest: an absent "ASSET" makes every address a
// bare "android/...". "DATA" falls back on "ASSET" when absent.
std::string SettingProblem(std::string_view key) {
    auto setting = Config::dict.find(key);
    if (setting == Config::dict.end() && key == "DATA") return SettingProblem("ASSET");
    if (setting == Config::dict.end())
        return " (config.txt has no \"" + std::string(key) + "\": the content server's address, ending in \"/\")";
    if (!setting->second.ends_with('/'))
        return " (\"" + std::string(key) + "\" in config.txt does not end in \"/\": \"" + setting->second + "\")";
    return {};
}

// "PARALLEL" in the config: how many files are fetched at once; one when
// absent.
std::size_t ParallelDownloads() {
    const std::string text = Config::Get("PARALLEL");
    std::size_t parallel = 1;
    if (!text.empty() && (!ParseNumber(text, parallel) || parallel == 0)) {
        LogWarning("PARALLEL \"" + text + "\" is not a positive number; files are fetched one at a time");
        return 1;
    }
    return parallel;
}

// Writes through a temporary file, so that a killed process never leaves a
// half-written file under the real name.
void WriteWhole(const std::string& path, std::string_view text) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) throw std::runtime_error("cannot write " + part);
    }
    std::filesystem::rename(part, path);
}

// Reads "Setting.xml" into AppConst; false, with a log line, when it cannot.
bool ReadSettings(const std::string& bytes, const std::string& path) {
    const bool korean = platform::Device::Facts().systemLanguage == "Korean";
    bool found = false;
    try {
        platform::XmlReader reader(bytes);
        while (reader.Next()) {
            if (reader.Name() != "setting") continue;
            AppConst::AppVersion = reader.Attribute("version").value_or("");
            AppConst::ConfigURI = reader.Attribute(korean ? "server2" : "server").value_or("");
            AppConst::AppChannel = reader.Attribute("channel").value_or("");
            std::int32_t build = 0;
            if (!ParseNumber(reader.Attribute("build").value_or(""), build)) {
                LogError(path + ": the \"setting\" element has no valid \"build\" attribute");
                return false;
            }
            AppConst::AppBuild = build;
            found = true;
        }
    } catch (const std::exception& e) {
        LogError("Failed to Load Setting Xml: " + path + "\n" + e.what());
        return false;
    }
    if (!found) LogError(path + ": no \"setting\" element");
    return found;
}

void ReadCachedManifest(const std::string& path, GameManager::VersionTable& table) {
    if (!std::filesystem::exists(path)) return;
    try {
        GameManager::DecodeVersionFile(platform::ReadWholeFile(path), table);
    } catch (const std::exception& e) {
        LogError(e.what());
    }
}

}  // namespace

void GameManager::Awake() {
    if (AppConst::ManifestKey().empty())
        LogWarning("No manifest signing key is configured: downloaded content is not checked for its publisher");
    mViewData = std::make_shared<PreloadViewData>();
    GetEngine().DontDestroyOnLoad(Owner());
    StartTask(LoadSetting());
}

void GameManager::OnDestroy() { LogInfo("GameManager was destroyed"); }

void GameManager::UpdateView(const std::string& label, float progress) {
    mViewData->label = label;
    mViewData->progress = std::min(1.0f, progress);
    facade->SendNotification(NotiConst::UPDATE_PROGRESS, mViewData);
}

platform::Task GameManager::LoadSetting() {
    const std::string path = AppConst::SettingPath();
    LogInfo("Load Setting File...\n" + path);
    std::string bytes;
    if (path.find("://") != std::string::npos) {
        auto request = platform::HttpClient::Of(GetEngine()).Get(path);
        co_await Wait::For(request);
        if (request->Failed()) {
            LogError("Failed to Load Setting Xml: " + path + "\n" + request->Error());
            co_return;
        }
        bytes = request->Text();
    } else {
        try {
            bytes = platform::ReadWholeFile(path);
        } catch (const std::exception& e) {
            LogError("Failed to Load Setting Xml: " + path + "\n" + e.what());
            co_return;
        }
    }
    LogInfo("Read Setting File...");
    if (!ReadSettings(bytes, path)) co_return;
    co_await LoadConfig();
}

void GameManager::RepairGame() {
    LogInfo("Repair Game...");
    for (const char* manifest : {"version.txt", "xversion.txt"}) std::filesystem::remove(AppConst::CachePath() + manifest);
    ExitGame();
}

void GameManager::ExitGame() {
    LogInfo("Exit Game...");
    if (mRestarting) return;  // the restart under way serves this call too
    mRestarting = true;
    auto& engine = GetEngine();
    mSceneLoaded = engine.sceneLoaded.Subscribe(
        [this](const platform::Scene& scene, platform::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    if (!platform::TemplateLibrary::Of(engine).LoadScene(0)) {
        engine.sceneLoaded.Unsubscribe(mSceneLoaded);
        mRestarting = false;
        LogError("The first scene cannot be loaded; the game goes on without a restart");
    }
}

void GameManager::OnSceneLoaded(const platform::Scene&, platform::LoadSceneMode) {
    GetEngine().sceneLoaded.Unsubscribe(mSceneLoaded);
    StartTask(RestartGame());
}

platform::Task GameManager::RestartGame() {
    // Until the boot flow starts again, or should a step fail.
    struct Restarting {
        bool& flag;
        ~Restarting() { flag = false; }
    } restarting{mRestarting};
    AppFacade& facade = AppFacade::Instance();
    if (auto* lua = facade.GetManager<LuaManager>()) co_await lua->Restart();
    auto* layers = facade.GetManager<LayerManager>();
    layers->Initialize();
    co_await Wait::NextFrame();
    PreloadMediator::Show(*layers);
    co_await Wait::NextFrame();
    auto* assets = facade.GetManager<AssetManager>();
    assets->UnloadAllAssetBundle(true);
    co_await Wait::NextFrame();
    Util::ClearMemory();
    co_await Wait::NextFrame();
    mRestarting = false;
    co_await LoadConfig();
}

platform::Task GameManager::LoadConfig() {
    const std::string url = AppConst::ConfigPath() + Stamp();
    LogInfo("Load Config File: " + url);
    UpdateView(LANG[LOADING_CONFIG], 0);
    auto request = platform::HttpClient::Of(GetEngine()).Get(url);
    co_await Wait::For(request);
    if (request->Failed()) {
        LogError("Failed to Load Config File: " + url + "\n" + request->Error());
        request.reset();
        co_await Wait::Seconds(3);
        StartTask(LoadConfig());
        co_return;
    }
    UpdateView(LANG[LOADING_CONFIG], 1);
    LogInfo("Load config finish\n" + request->Text());
    Config::Set(request->Text());
    request.reset();
    AppConst::IsLogger = Config::Get("LOGGER") != "0";
    AppConst::IsDebug = Config::Get("DEBUG") == "1";
    AppConst::IsVerify = Config::Get("VERIFY") == "1";
    if (AppConst::IsVerify) {
        UpdateComplete();
        co_return;
    }
    std::int32_t build = 0;
    if (ParseNumber(Config::Get("BUILD"), build) && AppConst::AppBuild < build) {
        LogError("The client's build " + std::to_string(AppConst::AppBuild) + " is older than the config's BUILD " +
                 std::to_string(build) + ": the boot stops");
        UpdateView(LANG[CLIENT_TOO_OLD], -1);
        co_return;
    }
    co_await ExtractFile();
}

platform::Task GameManager::ExtractFile() {
    auto& store = GetEngine().Store();
    if (store.GetString(kVersionKey) == AppConst::AppVersion) {
        co_await CheckVersion();
        co_return;
    }
    const auto started = std::chrono::steady_clock::now();
    UpdateView(LANG[EXTRACTING], 0);
    std::string archive = AppConst::ABZipPath();
    const std::string root = platform::Device::Facts().packageRoot + "/";
    if (archive.starts_with(root)) archive.erase(0, root.size());

    // Shared with the worker thread, which writes both.
    struct Progress {
        std::atomic<float> value{0};
        std::atomic<bool> finished{false};
        std::atomic<bool> unpacked{false};
    };
    auto progress = std::make_shared<Progress>();
    // A restart may find the worker gone: the registry makes a new one.
    facade->AddManager<ThreadManager>()->AddEvent(
        ThreadEvent{NotiConst::EXTRACT_STREAM, {archive, AppConst::CachePath()}}, [progress](const NotiData& data) {
            if (data.evName == NotiConst::EXTRACT_UPDATE)
                progress->value = std::any_cast<float>(data.evParam);
            else if (data.evName == NotiConst::EXTRACT_FINISH) {
                const bool* unpacked = std::any_cast<bool>(&data.evParam);
                progress->unpacked = unpacked && *unpacked;
                progress->finished = true;
            }
        });
    while (!progress->finished) {
        co_await Wait::EndOfFrame();
        UpdateView(LANG[EXTRACTING], progress->value);
    }
    if (progress->unpacked)
        store.SetString(kVersionKey, AppConst::AppVersion);
    else
        LogWarning("The package was not unpacked completely; it is unpacked again at the next start");
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    LogInfo("TIME COUNT:" + std::to_string(elapsed.count()));
    LogInfo("Extract zip file finish.");
    UpdateView(LANG[EXTRACT_FINISH], 1);
    co_await CheckVersion();
}

platform::Task GameManager::CheckVersion() {
    static constexpr Manifest bundles{.baseUrl = &AppConst::AssetBundleURI,
                                      .setting = "ASSET",
                                      .file = AppConst::VerionName,
                                      .checkLog = "check game version: ",
                                      .checkFailureLog = "Failed to load version file: ",
                                      .checking = CHECK_GAME_VERSION,
                                      .checkFailed = CHECK_GAME_VERSION_FAILED,
                                      .updating = UPDATE_FILE,
                                      .updateFailed = UPDATE_FILE_FAILED};
    static constexpr Manifest data{.baseUrl = &AppConst::DataURI,
                                   .setting = "DATA",
                                   .file = AppConst::XVersionName,
                                   .checkLog = "check data version: ",
                                   .checkFailureLog = "Failed to load data version file: ",
                                   .checking = CHECK_CONFIG_VERSION,
                                   .checkFailed = CHECK_CONFIG_VERSION_FAILED,
                                   .updating = UPDATE_CONFIG,
                                   .updateFailed = UPDATE_CONFIG_FAILED};
    for (;;) {
        const std::string cache = AppConst::CachePath();
        Util::CreateFolder(cache);
        ManifestCheck bundleCheck;
        co_await CheckManifest(bundles, bundleCheck);
        if (!bundleCheck.fetched) continue;
        ManifestCheck dataCheck;
        co_await CheckManifest(data, dataCheck);
        if (!dataCheck.fetched) continue;

        if (bundleCheck.files.empty() && dataCheck.files.empty()) {
            UpdateComplete();
            co_return;
        }
        const std::uint64_t total = bundleCheck.Bytes() + dataCheck.Bytes();
        LogInfo("Total Download Bytes: " + std::to_string(total / 1024) + " KB...");
        std::uint64_t downloaded = 0;
        co_await Download(bundles, bundleCheck, total, downloaded);
        WriteWhole(cache + bundles.file, bundleCheck.text);
        co_await Download(data, dataCheck, total, downloaded);
        WriteWhole(cache + data.file, dataCheck.text);
        UpdateComplete();
        co_return;
    }
}

platform::Task GameManager::CheckManifest(const Manifest& manifest, ManifestCheck& check) {
    UpdateView(LANG[manifest.checking], 1);
    VersionTable local;
    ReadCachedManifest(AppConst::CachePath() + manifest.file, local);
    const std::string url = manifest.baseUrl() + manifest.file + Stamp();
    LogInfo(manifest.checkLog + url);
    auto& http = platform::HttpClient::Of(GetEngine());
    auto request = http.Get(url);
    co_await Wait::For(request);
    std::string error = request->Error();
    check.text = request->Text();
    request.reset();
    const std::string keyText = AppConst::ManifestKey();
    if (error.empty() && !keyText.empty()) {
        const auto key = platform::FromHex(keyText);
        if (!key || key->size() != platform::Ed25519::kKeySize) {
            error = "the configured manifest key is not 64 hexadecimal digits";
        } else {
            const std::string signatureUrl = manifest.baseUrl() + manifest.file + kSignatureSuffix + Stamp();
            auto signature = http.Get(signatureUrl);
            co_await Wait::For(signature);
            error = signature->Failed() ? "its signature " + signatureUrl + ": " + signature->Error()
                                        : SignatureError(*key, check.text, signature->Text());
        }
    }
    check.fetched = error.empty();
    if (!check.fetched) {
        LogError(manifest.checkFailureLog + url + "\n" + error + SettingProblem(manifest.setting));
        UpdateView(LANG[manifest.checkFailed] + error, 0);
        co_await Wait::Seconds(3);
        co_return;
    }
    DecodeVersionFile(check.text, check.remote);
    co_await CompareVersionFile(local, check.remote, check.files);
}

// The downloads of one manifest's files, shared by the tasks that fetch them.
// The screen shows the bytes of every file in flight, unless a failed file is
// waiting for its retry: then its failure stays on the screen.
struct GameManager::Downloads {
    Downloads(const Manifest& m, const ManifestCheck& c, std::uint64_t t, std::uint64_t& d)
        : manifest(m), check(c), total(t), downloaded(d) {}

    const Manifest& manifest;
    const ManifestCheck& check;
    std::uint64_t total;
    std::uint64_t& downloaded;  // by the files already in the cache
    std::size_t next = 0;       // the next file to take
    std::vector<std::shared_ptr<const platform::HttpRequest>> inFlight;
    int retrying = 0;
    int fetchers = 0;               // running fetch tasks besides the caller's
    std::exception_ptr failure;     // what stopped a fetch task, for the caller to raise

    void ShowProgress(GameManager& game) const {
        if (retrying > 0) return;
        std::uint64_t bytes = downloaded;
        for (const auto& request : inFlight) bytes += request->BytesReceived();
        game.UpdateView(LANG[manifest.updating],
                        total > 0 ? static_cast<float>(static_cast<double>(bytes) / static_cast<double>(total)) : 1.0f);
    }
};

platform::Task GameManager::Download(const Manifest& manifest, const ManifestCheck& check, std::uint64_t total,
                                     std::uint64_t& downloaded) {
    Downloads run(manifest, check, total, downloaded);
    const std::size_t parallel = std::min(ParallelDownloads(), check.files.size());
    if (parallel <= 1) {
        co_await FetchFiles(run);
        co_return;
    }
    // The fetchers belong to this component, as this task does: nothing stops
    // this task alone, so `run` outlives them.
    for (std::size_t i = 0; i < parallel; ++i) {
        ++run.fetchers;
        StartTask([](GameManager& self, Downloads& shared) -> platform::Task {
            try {
                co_await self.FetchFiles(shared);
            } catch (...) {
                shared.failure = std::current_exception();
            }
            --shared.fetchers;
        }(*this, run));
    }
    // One view update a frame for all the fetchers.
    while (run.fetchers > 0) {
        run.ShowProgress(*this);
        co_await Wait::NextFrame();
    }
    // As the single fetcher's would: the manifest must not be written.
    if (run.failure) std::rethrow_exception(run.failure);
}

platform::Task GameManager::FetchFiles(Downloads& run) {
    while (!run.failure && run.next < run.check.files.size()) co_await FetchFile(run, run.check.files[run.next++]);
}

platform::Task GameManager::FetchFile(Downloads& run, const std::string& name) {
    auto& http = platform::HttpClient::Of(GetEngine());
    const Manifest& manifest = run.manifest;
    const std::string path = AppConst::CachePath() + name;
    const std::string& expected = run.check.remote.digests.at(name);
    // Each attempt lands in a temporary file that replaces the cached one
    // only once it is complete and matches the manifest's digest.
    const std::string part = path + ".download";
    Util::CreateFolder(std::filesystem::path(path).parent_path().string());
    for (;;) {
        const std::string url = manifest.baseUrl() + name + Stamp();
        LogInfo("Update file: " + url);
        auto request = http.GetToFile(url, part);
        run.inFlight.push_back(request);
        for (;;) {
            if (run.fetchers == 0) run.ShowProgress(*this);
            if (request->IsDone()) break;
            co_await Wait::NextFrame();
        }
        std::erase(run.inFlight, request);
        std::string error = request->Error();
        if (error.empty() && request->Md5() != expected)
            error = "the file's MD5 " + request->Md5() + " differs from the manifest's " + expected;
        if (error.empty()) {
            std::filesystem::rename(part, path);
            run.downloaded += request->BytesReceived();
            co_return;
        }
        LogError("Failed to load '" + url + "'.\n" + error);
        UpdateView(LANG[manifest.updateFailed] + name, 0);
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        request.reset();
        ++run.retrying;
        co_await Wait::Seconds(2);
        --run.retrying;
    }
}

void GameManager::UpdateComplete() {
    LogInfo("Check version finish...");
    Util::ClearMemory();
    UpdateView(LANG[UPDATE_COMPLETE], 1);
    facade->RemoveManager<ThreadManager>();
    facade->SendNotification(NotiConst::STARTUP);
}

void GameManager::DecodeVersionFile(std::string_view content, VersionTable& table) {
    while (!content.empty()) {
        const auto end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
        // A manifest saved on Windows must not put a carriage return into its sizes or digests.
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::vector<std::string_view> fields;
        for (;;) {
            const auto bar = line.find('|');
            fields.push_back(line.substr(0, bar));
            if (bar == std::string_view::npos) break;
            line.remove_prefix(bar + 1);
        }
        const std::string name(fields[0]);
        if (table.digests.contains(name)) LogWarning("Same key name:" + name);
        if (fields.size() < 2) continue;
        // Digests are compared as the lower-case text that MD5File makes, whatever case the manifest's tool wrote.
        std::string digest(fields[1]);
        std::transform(digest.begin(), digest.end(), digest.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (table.digests.insert_or_assign(name, std::move(digest)).second) table.names.push_back(name);
        if (fields.size() < 3) continue;
        std::uint64_t size = 0;
        if (!ParseNumber(fields[2], size))
            LogError("Size \"" + std::string(fields[2]) + "\" of " + name + " is not a number; counted as 0");
        table.sizes[name] = size;
    }
}

bool GameManager::FilterAssetBundle(std::string_view abname) {
    if (!abname.starts_with("lua")) return false;
    if (abname == "luaconfig.ab") return false;
    return !abname.starts_with(AppConst::Is32Bit() ? "lua32" : "lua64");
}

// Which remote files to fetch, in manifest order. Files that only their
// digest can clear are hashed on worker threads while frames go on; log lines
// still follow the manifest.
platform::Task GameManager::CompareVersionFile(const VersionTable& local, const VersionTable& remote,
                                               std::vector<std::string>& files) {
    enum class Verdict { Skip, Refused, Fetch, Hash };
    const std::string cache = AppConst::CachePath();
    auto judge = [&](const std::string& name) {
        if (FilterAssetBundle(name)) return Verdict::Skip;  // not for this device
        if (!platform::StaysInside(name)) return Verdict::Refused;
        if (!std::filesystem::exists(cache + name)) return Verdict::Fetch;
        auto cached = local.digests.find(name);
        if (cached != local.digests.end() && cached->second == remote.digests.at(name)) return Verdict::Skip;
        return Verdict::Hash;
    };
    std::vector<Verdict> verdicts;
    std::vector<std::string> hashed;
    for (const std::string& name : remote.names) {
        verdicts.push_back(judge(name));
        if (verdicts.back() == Verdict::Hash) hashed.push_back(cache + name);
    }
    std::shared_ptr<FileDigests> digests;
    if (!hashed.empty()) {
        digests = std::make_shared<FileDigests>(std::move(hashed));
        co_await Wait::For(digests);
    }
    size_t next = 0;
    for (size_t i = 0; i < verdicts.size(); ++i) {
        const std::string& name = remote.names[i];
        switch (verdicts[i]) {
            case Verdict::Skip: break;
            case Verdict::Refused: LogError("Refused manifest name outside the cache: " + name); break;
            case Verdict::Fetch: files.push_back(name); break;
            case Verdict::Hash: {
                const size_t k = next++;
                if (!digests->Errors()[k].empty())
                    LogError(digests->Errors()[k] + "; " + name + " is fetched again");
                else if (digests->Digests()[k] == remote.digests.at(name))
                    break;
                files.push_back(name);
                break;
            }
        }
    }
}

}  // namespace host
