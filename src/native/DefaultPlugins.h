#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "native/INativePlugins.h"
#include "platform/io/PackageReader.h"

namespace host {

// The back end where there is no native side (the desktop): it answers
// "copyText", "loadAsset", "getDeviceID" and "getMacAddress"; every other
// method does nothing and gives none.
class DefaultPlugins : public INativePlugins {
public:
    // An entry takes the arguments and gives a result or none; it throws
    // when it fails.
    using Entry = std::function<std::optional<std::string>(const Args&)>;

    // Relative "loadAsset" paths are read from the package, when there is one.
    explicit DefaultPlugins(std::shared_ptr<const platform::PackageReader> package);

    void Initialize() override;
    using INativePlugins::Call;
    void Call(const std::string& method, const Args& args) override;

    // What "copyText" copied last. SDL's clipboard needs a video subsystem; a
    // run without one (headless, no display) keeps the text here only.
    static const std::string& ClipboardText();

protected:
    std::optional<std::string> CallForResult(const std::string& method, const Args& args) override;

private:
    std::shared_ptr<const platform::PackageReader> mPackage;
    std::unordered_map<std::string, Entry> mDict;
};

}  // namespace host
