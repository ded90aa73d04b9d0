#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/device/Device.h"

namespace httplib {
class Server;
}

namespace host::bench {

// A whole boot against a content site on 127.0.0.1, for the boot benchmarks:
// in a temporary folder, a package (the demo package's scenes and templates
// with a "Setting.xml"), extraction already recorded as done, a config that
// points the content at the site, and the site served by an embedded HTTP
// server. Both manifests start out empty. The server may wait before each
// answer, as a distant one would.
class BootBench {
public:
    static constexpr const char* kVersion = "1.0";

    // One frame of a boot: how long it took and what it logged.
    struct Frame {
        double seconds = 0;
        std::vector<std::string> logged;
    };

    explicit BootBench(std::chrono::milliseconds answerDelay = {});
    ~BootBench();
    BootBench(const BootBench&) = delete;
    BootBench& operator=(const BootBench&) = delete;

    // The temporary folder, removed with the object.
    const std::filesystem::path& Dir() const { return mDir; }
    // The site's folder of bundles, whose manifest is "version.txt" in it.
    std::filesystem::path Bundles() const { return mDir / "site/content/android"; }
    std::filesystem::path CachePath() const { return mDir / "data/cache" / kVersion; }
    std::string Url(std::string_view path) const;

    // Lines added to the config after the content address.
    void ConfigExtra(const std::string& lines);

    // A manifest line for a file with these bytes.
    static std::string ManifestLine(const std::string& name, std::string_view bytes);
    // Creates the file's folder as needed.
    static void WriteFile(const std::filesystem::path& path, std::string_view bytes);
    // Puts written files on the disk, so that no write-back runs beside the
    // measurements.
    static void Sync();

    // Runs a new engine frame by frame, on a virtual clock and without
    // pauses, until the boot sends "Startup"; the seconds from the engine's
    // start to then. Throws with the last error logged when it does not get
    // there. The console is silent meanwhile.
    double Boot();
    // The same boot, frame by frame, each frame also drawn offscreen as the
    // desktop host draws it.
    std::vector<Frame> BootFrames();

private:
    double Run(bool keepLines, std::vector<Frame>* frames);

    std::filesystem::path mDir;
    platform::DeviceFacts mFacts;
    std::unique_ptr<httplib::Server> mServer;
    int mPort = 0;
    std::thread mThread;
};

}  // namespace host::bench
