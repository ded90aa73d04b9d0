#include "native/DefaultPlugins.h"

#include <SDL.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/base/Files.h"
#include "platform/base/Strings.h"
#include "platform/device/Device.h"

namespace host {
namespace {

using platform::Device;

std::string& Clipboard() {
    static std::string text;
    return text;
}

std::string StringArg(const INativePlugins::Args& args, const char* method) {
    const auto* text = args.size() == 0 ? nullptr : std::get_if<std::string_view>(args.begin());
    if (!text) throw std::invalid_argument(std::string(method) + " takes a string");
    return std::string(*text);
}

// 32 hexadecimal digits, made at random once and kept in the data directory,
// so that one installation keeps its identity and nothing of the machine's
// hardware is told.
std::string DeviceId() {
    const std::string& data = Device::Facts().persistentDataPath;
    if (data.empty()) throw std::runtime_error("no data directory to keep the device id in");
    const std::filesystem::path path = std::filesystem::path(data) / "device-id.txt";
    if (std::filesystem::exists(path)) {
        std::string id = platform::ReadWholeFile(path);
        if (id.size() == 32 && platform::FromHex(id)) return id;
    }
    std::random_device random;
    std::array<char, 16> bytes{};
    for (char& byte : bytes) byte = static_cast<char>(random());
    const std::string id = platform::ToHex({bytes.data(), bytes.size()});
    std::filesystem::create_directories(data);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << id;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
    return id;
}

}  // namespace

DefaultPlugins::DefaultPlugins(std::shared_ptr<const platform::PackageReader> package) : mPackage(std::move(package)) {}

const std::string& DefaultPlugins::ClipboardText() { return Clipboard(); }

void DefaultPlugins::Initialize() {
    mDict = {
        {"copyText",
         [](const Args& args) -> std::optional<std::string> {
             Clipboard() = StringArg(args, "copyText");
             if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(Clipboard().c_str()) != 0)
                 throw std::runtime_error(SDL_GetError());
             return std::nullopt;
         }},
        // A plain file path; a relative one is read from the package, as the
        // device reads its streaming files.
        {"loadAsset",
         [this](const Args& args) -> std::optional<std::string> {
             const std::string path = StringArg(args, "loadAsset");
             if (std::filesystem::path(path).is_absolute())
                 return std::filesystem::is_regular_file(path) ? std::optional(platform::ReadWholeFile(path))
                                                               : std::nullopt;
             if (!mPackage || !mPackage->Exists(path)) return std::nullopt;
             return mPackage->ReadFile(path);
         }},
        {"getDeviceID", [](const Args&) -> std::optional<std::string> { return DeviceId(); }},
        // A locally administered address made of the device id.
        {"getMacAddress",
         [](const Args&) -> std::optional<std::string> {
             const std::string id = DeviceId();
             std::string mac = "02";
             for (std::size_t i = 0; i < 10; i += 2) mac.append(":").append(id, i, 2);
             return mac;
         }},
    };
}

void DefaultPlugins::Call(const std::string& method, const Args& args) { CallForResult(method, args); }

std::optional<std::string> DefaultPlugins::CallForResult(const std::string& method, const Args& args) {
    const auto entry = mDict.find(method);
    if (entry == mDict.end()) return std::nullopt;
    try {
        return entry->second(args);
    } catch (const std::exception& e) {
        LogFailure(method, e.what());
        return std::nullopt;
    }
}

}  // namespace host
