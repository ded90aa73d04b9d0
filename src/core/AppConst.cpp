#include "core/AppConst.h"

#include "core/Config.h"
#include "core/HostLog.h"
#include "platform/base/Strings.h"
#include "platform/device/Device.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/object/TypeInfo.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>

// The build passes each pass phrase hex-encoded, so that any printable
// character survives the trip through the build system.
#if !defined(HOST_CONTENT_KEY_HEX) || !defined(HOST_NAMETABLE_KEY_HEX) || !defined(HOST_MANIFEST_KEY_HEX)
#error "HOST_CONTENT_KEY_HEX, HOST_NAMETABLE_KEY_HEX and HOST_MANIFEST_KEY_HEX come from the build settings"
#endif

namespace host {
namespace {

using platform::Device;

// The build's hex is made by the build, so it always decodes.
std::string Built(std::string_view hex) { return platform::FromHex(hex).value_or(""); }

// The key `name` from "keys.json" when the file gives it, else the build's.
// Messages name the file and the entry, never a value. Without a data
// directory (the content tools) only the build's count.
std::string KeySetting(const char* name, std::string_view builtHex) {
    const std::string& data = Device::Facts().persistentDataPath;
    if (data.empty()) return Built(builtHex);
    std::ifstream in(data + "/keys.json");
    if (!in) return Built(builtHex);
    auto keys = nlohmann::json::parse(in, nullptr, false);
    if (!keys.is_object()) {
        LogWarning("keys.json is not a JSON object; using the built-in keys");
        return Built(builtHex);
    }
    auto entry = keys.find(name);
    if (entry == keys.end()) return Built(builtHex);
    if (!entry->is_string()) {
        LogWarning(std::string("keys.json: \"") + name + "\" is not a string; using the built-in key");
        return Built(builtHex);
    }
    return entry->get<std::string>();
}

// Constants reach scripts through getters: the binding's static fields are
// variables it can also write.
template <auto Value>
auto Constant() {
    return Value;
}

const char* FontName() { return AppConst::FontName; }
const char* VerionName() { return AppConst::VerionName; }
const char* XVersionName() { return AppConst::XVersionName; }

}  // namespace

// Everything but the pass phrases, which never reach scripts.
HOST_DESCRIBE_STATIC(AppConst) {
    type.StaticProperty("BundleMode", &Constant<AppConst::BundleMode>)
        .StaticProperty("CheckVersion", &Constant<AppConst::CheckVersion>)
        .StaticProperty("TimerInterval", &Constant<AppConst::TimerInterval>)
        .StaticProperty("GameFrameRate", &Constant<AppConst::GameFrameRate>)
        .StaticProperty("FontName", &FontName)
        .StaticProperty("VerionName", &VerionName)
        .StaticProperty("XVersionName", &XVersionName)
        .StaticField("OS", &AppConst::OS)
        .StaticField("AppVersion", &AppConst::AppVersion)
        .StaticField("AppID", &AppConst::AppID)
        .StaticField("AppChannel", &AppConst::AppChannel)
        .StaticField("ConfigURI", &AppConst::ConfigURI)
        .StaticField("AppBuild", &AppConst::AppBuild)
        .StaticField("IsVerify", &AppConst::IsVerify)
        .StaticField("IsLogger", &AppConst::IsLogger)
        .StaticField("IsDebug", &AppConst::IsDebug)
        .StaticField("IsShowSplash", &AppConst::IsShowSplash)
        .StaticField("IsMultiLanguage", &AppConst::IsMultiLanguage)
        .StaticProperty("CachePath", &AppConst::CachePath)
        .StaticProperty("DataPath", &AppConst::DataPath)
        .StaticProperty("AssetsPath", &AppConst::AssetsPath)
        .StaticProperty("SettingPath", &AppConst::SettingPath)
        .StaticProperty("ABZipPath", &AppConst::ABZipPath)
        .StaticProperty("ConfigPath", &AppConst::ConfigPath)
        .StaticProperty("AssetBundleURI", &AppConst::AssetBundleURI)
        .StaticProperty("DataURI", &AppConst::DataURI)
        .StaticProperty("Is32Bit", &AppConst::Is32Bit);
}

std::string AppConst::CachePath() {
    return Device::Facts().persistentDataPath + "/cache/" + AppVersion + "/";
}

std::string AppConst::DataPath() { return Device::Facts().persistentDataPath + "/data/"; }

std::string AppConst::AssetsPath() { return Device::Facts().packageRoot + "/ab/"; }

std::string AppConst::SettingPath() { return Device::Facts().packageRoot + "/Setting.xml"; }

std::string AppConst::ABZipPath() { return Device::Facts().packageRoot + "/ab.zip"; }

std::string AppConst::ConfigPath() { return ConfigURI + "/" + AppVersion + "/config.txt"; }

std::string AppConst::AssetBundleURI() { return Config::Get("ASSET") + OS + "/"; }

std::string AppConst::DataURI() {
    auto data = Config::dict.find("DATA");
    return data != Config::dict.end() ? data->second : Config::Get("ASSET") + "data/";
}

void AppConst::Reset() {
    AppVersion.clear();
    AppID.clear();
    AppChannel.clear();
    ConfigURI.clear();
    AppBuild = 0;
    IsVerify = false;
    IsLogger = true;
    IsDebug = false;
    IsShowSplash = false;
    Config::Set("");
}

bool AppConst::Is32Bit() { return Device::Facts().pointerSize != 8; }

std::string AppConst::KEY() { return KeySetting("content", HOST_CONTENT_KEY_HEX); }

std::string AppConst::NameTableKey() { return KeySetting("nametable", HOST_NAMETABLE_KEY_HEX); }

std::string AppConst::ManifestKey() { return KeySetting("manifest", HOST_MANIFEST_KEY_HEX); }

}  // namespace host
