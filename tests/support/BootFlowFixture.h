#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/base/Log.h"
#include "support/DeviceFixture.h"
#include "support/TestHttpServer.h"

namespace host::test {

// The whole boot flow against a real server on 127.0.0.1: a package made in
// a temporary folder (the example package's scenes and templates, a
// "Setting.xml", optionally an "ab.zip" packed by gamepack), a config file
// and a content site published by the test, and an engine run frame by frame
// on a virtual clock until something happens.
class BootFlowFixture : public DeviceFixture {
protected:
    static constexpr double kFrame = 0.25;
    static constexpr const char* kVersion = "1.0";
    using Files = std::map<std::string, std::string>;

    void SetUp() override;
    void TearDown() override;

    // Points the package and the config at a server: base is its address.
    void UseServer(const std::string& base);
    void WriteSetting(const std::string& attributes);
    void WriteConfig(const std::string& text);
    // The config that points the content server at the test server.
    std::string ContentConfig(const std::string& extra = "") const;
    // Files below "content/android" or "content/data" with their manifest.
    void Publish(const std::string& folder, const Files& files);
    // The packaged archive, made by gamepack.
    void Pack(const Files& files);
    // Files already in the download cache, with a cached manifest listing them.
    void Cache(const std::string& manifestName, const Files& files);
    // The published manifest of "android" or "data" gets a signature made
    // with that private key (raw bytes), as gamepack signs.
    void Sign(const std::string& folder, const std::string& privateKey);
    // The data directory's "keys.json" names this public key (raw bytes) as
    // the manifests' signing key.
    void TrustKey(const std::string& publicKey);

    // Starts a fresh engine on the package, as a new process would.
    void Start(bool markExtracted = true);
    void Stop();
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 4000);
    bool StartedUp() const;
    std::string ScreenText() const;
    // Every text the preload screen was given, in order.
    const std::vector<std::string>& Shown() const { return *mShown; }
    bool WasShown(const std::string& text) const;
    float ScreenProgress() const;
    std::filesystem::path CachePath() const { return dataDir / "cache" / kVersion; }
    std::string CachedFile(const std::string& name) const;
    std::vector<TestHttpServer::Request> Fetches(const std::string& path) const;

    static std::string Manifest(const Files& files);

    std::filesystem::path site;
    std::string base;  // the address the package and the config point at
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::ScopedCapture> log;

private:
    std::shared_ptr<std::vector<std::string>> mShown = std::make_shared<std::vector<std::string>>();
};

}  // namespace host::test
