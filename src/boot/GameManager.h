#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Manager.h"
#include "core/PreloadViewData.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Task.h"

namespace host {

// Runs the boot flow: the settings and config steps, the extraction of the
// packaged content once per version, the version check and the downloads,
// then "Startup".
class GameManager : public Manager {
    HOST_OBJECT(GameManager, Manager)

public:
    // The boot flow's screen texts, named in LANG's order.
    enum LangText : std::size_t {
        LOADING_CONFIG,
        CLIENT_TOO_OLD,
        EXTRACTING,
        EXTRACT_FINISH,
        CHECK_GAME_VERSION,
        CHECK_GAME_VERSION_FAILED,
        CHECK_CONFIG_VERSION,
        CHECK_CONFIG_VERSION_FAILED,
        UPDATE_FILE,
        UPDATE_FILE_FAILED,
        UPDATE_CONFIG,
        UPDATE_CONFIG_FAILED,
        UPDATE_COMPLETE,
    };
    static const char* const LANG[13];

    // A manifest's tables, in line order.
    struct VersionTable {
        std::vector<std::string> names;
        std::unordered_map<std::string, std::string> digests;
        std::unordered_map<std::string, std::uint64_t> sizes;
    };

    void Awake() override;
    void OnDestroy() override;

    void UpdateView(const std::string& label, float progress);
    void UpdateComplete();

    // Restart the host in place: the first scene again, a new script state,
    // the preload screen and the boot flow from the config step. RepairGame
    // first drops the cached manifests, so that every cached file is checked
    // by its digest.
    void ExitGame();
    void RepairGame();
    void OnSceneLoaded(const platform::Scene& scence, platform::LoadSceneMode mode);
    platform::Task RestartGame();

    platform::Task LoadSetting();
    platform::Task LoadConfig();
    platform::Task ExtractFile();
    platform::Task CheckVersion();

    static void DecodeVersionFile(std::string_view content, VersionTable& table);
    static bool FilterAssetBundle(std::string_view abname);
    // A frame task serving both manifests, whose rules are the same: files
    // that only their digest can clear are hashed off the main thread.
    // `files` must outlive the task.
    static platform::Task CompareVersionFile(const VersionTable& local, const VersionTable& remote,
                                             std::vector<std::string>& files);

private:
    struct Manifest;       // what tells the bundle manifest and the data manifest apart
    struct ManifestCheck;  // one manifest's part of a run of the check
    struct Downloads;      // one manifest's files being fetched

    // Shows the manifest's step, fetches it (and, with a signing key
    // configured, its signature) and lists the files to fetch; on failure
    // logs and shows the error and waits 3 s, leaving check.fetched false.
    platform::Task CheckManifest(const Manifest& manifest, ManifestCheck& check);
    // Fetches each listed file below the manifest's base address into the
    // cache, one at a time or "PARALLEL" at once, retrying each every 2 s.
    platform::Task Download(const Manifest& manifest, const ManifestCheck& check, std::uint64_t total,
                            std::uint64_t& downloaded);
    platform::Task FetchFiles(Downloads& run);  // takes the run's next file until none is left
    platform::Task FetchFile(Downloads& run, const std::string& name);

    std::shared_ptr<PreloadViewData> mViewData;
    int mSceneLoaded = 0;      // subscription while a restart waits for the first scene
    bool mRestarting = false;  // from ExitGame until the boot flow runs again
};

}  // namespace host
