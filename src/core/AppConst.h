#pragma once

#include <string>

namespace host {

// What the host knows about itself and its servers: build constants, values
// learnt from the settings and config files, and the paths and addresses
// derived from them. Derived values are computed on every read, so they follow
// the fields and the device facts they come from.
class AppConst {
public:
    static constexpr bool BundleMode = true;
    static constexpr bool CheckVersion = true;
    static constexpr int TimerInterval = 1;  // seconds
    static constexpr int GameFrameRate = 60;
    static constexpr const char* FontName = "fonts_text.ab";
    static constexpr const char* VerionName = "version.txt";
    static constexpr const char* XVersionName = "xversion.txt";

    static inline std::string OS = "android";
    static inline std::string AppVersion;
    static inline std::string AppID;
    static inline std::string AppChannel;
    static inline std::string ConfigURI;
    static inline int AppBuild = 0;
    static inline bool IsVerify = false;
    static inline bool IsLogger = true;
    static inline bool IsDebug = false;
    static inline bool IsShowSplash = false;
    static inline bool IsMultiLanguage = true;

    static std::string CachePath();
    static std::string DataPath();
    static std::string AssetsPath();
    static std::string SettingPath();
    static std::string ABZipPath();
    static std::string ConfigPath();
    static std::string AssetBundleURI();
    static std::string DataURI();
    static bool Is32Bit();

    // Back to what a new process starts with: the values the boot learns and
    // the config table, so that a host started again in the same process
    // (tests, benchmarks) starts from nothing.
    static void Reset();

    // The pass phrases of the enciphered content: the package archive entries
    // and the name table. Both are build settings; "keys.json" in the
    // persistent data directory ({"content": ..., "nametable": ...}) overrides
    // either when present. Never log them.
    static std::string KEY();
    static std::string NameTableKey();
    // The Ed25519 public key, as 64 hexadecimal digits, that the content
    // server's manifests must be signed with: a build setting that
    // "keys.json" ("manifest") overrides. Empty when none is configured, and
    // then downloaded content is unchecked.
    static std::string ManifestKey();
};

}  // namespace host
