#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "native/IWebView.h"
#include "platform/scene/Component.h"

namespace host {

// A web page over the game, for scripts: shown in the platform's web view
// (the Android plugin), with the page's messages NAME?PARAM going to the
// handlers registered under NAME. Where the platform has no web view (the
// desktop), Load opens the address in the system browser and Show does
// nothing.
class UIWebView : public platform::Component {
    HOST_OBJECT(UIWebView, platform::Component)

public:
    // A page message's parameter; none when the message has no "?".
    using JsAction = std::function<void(std::optional<std::string>)>;

    // Margins handed to the plugin on Show, in its units.
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;

    void Show();
    void Load(const std::string& url);
    void Close();
    void CallJS(const std::string& funName, const std::string& msg);
    // The first registration under a name stays.
    void RegistJS(const std::string& name, JsAction action);
    // Removes the handler of name, whatever action is given.
    void UnregistJS(const std::string& name, const JsAction& action);
    // A page message. A handler's error is logged and goes no further.
    void OnJsCall(const std::string& msg);
    // The hierarchy path of this component's object; obj is not used.
    std::string GetFullName(platform::Object* obj) const;

    void OnDestroy() override;

private:
    // Makes the platform's web view on first use; false when there is none.
    bool Init();

    std::unique_ptr<IWebView> _webview;
    std::map<std::string, JsAction, std::less<>> _jsActions;
};

}  // namespace host
