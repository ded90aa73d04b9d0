#pragma once

#include <memory>
#include <optional>
#include <string>

#include "native/INativePlugins.h"
#include "native/JavaObject.h"
#include "platform/io/PackageReader.h"

namespace host {

// The back end on the device: the methods of the Android activity that
// JavaBridge was handed, called through JNI. "loadAsset" is served here,
// from the installed package, without a call into Java.
class AndroidPlugins : public INativePlugins {
public:
    // The package's streaming-files location followed by "/", set by
    // Initialize; "loadAsset" removes it from the paths it is given.
    static inline std::string STREAM_PATH;

    explicit AndroidPlugins(std::shared_ptr<const platform::PackageReader> package);

    // Takes the activity and calls "initTD" with the system language.
    void Initialize() override;
    using INativePlugins::Call;
    void Call(const std::string& method, const Args& args) override;

protected:
    std::optional<std::string> CallForResult(const std::string& method, const Args& args) override;

private:
    std::optional<std::string> LoadAsset(const Args& args) const;

    std::shared_ptr<const platform::PackageReader> mPackage;
    JavaObject mAcitivy;
};

}  // namespace host
