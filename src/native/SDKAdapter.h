#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "native/INativePlugins.h"
#include "platform/object/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

namespace host {

// The fields of a form, in order: names and the values' text forms.
struct WebForm {
    std::vector<std::pair<std::string, std::string>> fields;
};

// The one entry to the phone's native services: each request goes to the
// native back end by method name and returns at once; the native side's
// answers come back as messages to OnMessage, relayed to the script function
// "sdk_mgr.message". It also posts to web services for the scripts.
//
// The back end is the Android one when a Java side was handed to the host
// (JavaBridge::Attach) before the adapter was made, and the default one
// otherwise. A native message without a "|" is passed as its kind with an
// empty value.
class SDKAdapter : public platform::Component {
    HOST_OBJECT(SDKAdapter, platform::Component)

public:
    static constexpr const char* GO_NAME = "SDKAdapter";
    static constexpr const char* LUA_RECEIVER = "sdk_mgr.message";

    // The adapter of the running engine, made on first use on a scene object
    // of its own that survives scene loads.
    static SDKAdapter* GetInstance();

    void Awake() override;
    void Initialize();
    // The back key (escape) going down calls "exit".
    void Update() override;

    void Login(std::int32_t type);
    void Logout();
    void Bind(std::int32_t type);
    void Upload(const std::string& json, std::int32_t type);
    void CopyText(const std::string& text);
    void ShowHelp();
    void PlayAD(std::int32_t type, const std::string& key);
    void SetTDEvent(const std::string& id);
    void SetTDAccount(const std::string& uid);
    void SetTDServer(const std::string& val);
    void SetTDName(const std::string& val);
    void SetTDLevel(std::int32_t val);
    void SetTDReward(const std::string& flag, std::int32_t val);
    void SetTDConsume(const std::string& flag, std::int32_t val);
    std::optional<std::string> GetDeviceID();
    std::optional<std::string> GetMacAddress();
    // A file of the package's streaming files, by its full path or one
    // relative to them; none when it cannot be read.
    std::optional<std::string> LoadAsset(const std::string& path);
    // The same as UTF-8 text (malformed sequences replaced); empty when none.
    std::string LoadAssetText(const std::string& path);

    // A native message KIND|VALUE.
    void OnMessage(const std::string& param);

    // Posts data and logs the answer.
    void Report(const std::string& url, const std::string& data);
    // A form POST; callback(true, body) or callback(false, error) when done.
    platform::Task WebRequest(std::string url, WebForm dict, std::function<void(bool, std::string)> callback);
    // A raw POST of data as application/octet-stream; the answer is only logged.
    platform::Task WebRequest2(std::string url, std::string data);
    // What scripts call: the same requests, run as frame tasks of the adapter.
    void StartWebRequest(const std::string& url, const WebForm& dict, std::function<void(bool, std::string)> callback);
    void StartWebRequest2(const std::string& url, const std::string& data);

    INativePlugins& Plugins() const { return *mPlugins; }

private:
    static inline platform::Ref<SDKAdapter> mInstance;
    std::unique_ptr<INativePlugins> mPlugins;
};

}  // namespace host
