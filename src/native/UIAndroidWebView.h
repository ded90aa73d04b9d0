#pragma once

#include <string>

#include "native/IWebView.h"
#include "native/JavaObject.h"

namespace host {

// The web view of the Android plugin: an instance of its class ULiteWebView,
// told the hierarchy path of the object whose "OnJsCall" receives the page's
// messages (through gamehost.NativeBridge.sendMessage).
class UIAndroidWebView : public IWebView {
public:
    static constexpr const char* PLUGIN_CLASS = "ULiteWebView";

    // Needs an attached Java side (JavaBridge); without the plugin class the
    // view is not made (logged).
    explicit UIAndroidWebView(const std::string& gameObject);
    bool Made() const { return static_cast<bool>(_ajo); }

    void Show(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right) override;
    void Load(const std::string& url) override;
    void Close() override;
    void CallJS(const std::string& funName, const std::string& msg) override;

private:
    JavaObject _ajo;
};

}  // namespace host
