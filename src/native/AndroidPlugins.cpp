#include "native/AndroidPlugins.h"

#include <exception>

#include "native/JavaBridge.h"
#include "platform/device/Device.h"

namespace host {

AndroidPlugins::AndroidPlugins(std::shared_ptr<const platform::PackageReader> package) : mPackage(std::move(package)) {}

void AndroidPlugins::Initialize() {
    STREAM_PATH = (mPackage ? mPackage->Root() : platform::Device::Facts().packageRoot) + "/";
    if (JavaBridge::Attached()) mAcitivy = JavaObject(JavaBridge::Env(), JavaBridge::Activity());
    Call("initTD", {platform::Device::Facts().systemLanguage});
}

void AndroidPlugins::Call(const std::string& method, const Args& args) { mAcitivy.Call(method, args); }

std::optional<std::string> AndroidPlugins::CallForResult(const std::string& method, const Args& args) {
    if (method == "loadAsset") return LoadAsset(args);
    return mAcitivy.CallString(method, args);
}

std::optional<std::string> AndroidPlugins::LoadAsset(const Args& args) const {
    try {
        const auto* given = args.size() == 0 ? nullptr : std::get_if<std::string_view>(args.begin());
        if (!given) throw std::invalid_argument("loadAsset takes a string");
        std::string path(*given);
        for (auto at = path.find(STREAM_PATH); at != std::string::npos; at = path.find(STREAM_PATH, at))
            path.erase(at, STREAM_PATH.size());
        if (!mPackage) throw platform::PackageError("no installed package to read " + path + " from");
        return mPackage->ReadFile(path);
    } catch (const std::exception& e) {
        LogFailure("loadAsset", e.what());
        return std::nullopt;
    }
}

}  // namespace host
