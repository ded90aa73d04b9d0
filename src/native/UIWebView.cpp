/*
 * Shows web pages through the Android plugin and routes the page's calls to handlers registered by
 * name. The plugin view is made on the first Show or Load; where it cannot be made, Load falls
 * back to the system browser and Show does nothing. Page messages return through
 * NativeMessageQueue to OnJsCall.
 */
#include "native/UIWebView.h"

#include <exception>

#include "native/JavaBridge.h"
#include "native/NativeMessageQueue.h"
#include "native/SystemBrowser.h"
#include "native/UIAndroidWebView.h"
#include "platform/base/Log.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace host {

HOST_DESCRIBE(UIWebView) {
    type.Field("top", &UIWebView::top)
        .Field("bottom", &UIWebView::bottom)
        .Field("left", &UIWebView::left)
        .Field("right", &UIWebView::right)
        .Method<&UIWebView::Show>("Show")
        .Method<&UIWebView::Load>("Load")
        .Method<&UIWebView::Close>("Close")
        .Method<&UIWebView::CallJS>("CallJS")
        .Method<&UIWebView::RegistJS>("RegistJS")
        .Method<&UIWebView::UnregistJS>("UnregistJS")
        .Method<&UIWebView::OnJsCall>("OnJsCall")
        .Method<&UIWebView::GetFullName>("GetFullName");
}

// A failure is not remembered, so the next Show or Load tries again.
bool UIWebView::Init() {
    if (_webview) return true;
    if (!JavaBridge::Attached()) return false;
    NativeMessageQueue::Of(GetEngine());
    // The path given here is the address for the page's messages, so renaming or moving the object
    // afterwards would leave them without a receiver.
    auto view = std::make_unique<UIAndroidWebView>(GetFullName(nullptr));
    if (view->Made()) _webview = std::move(view);
    return _webview != nullptr;
}

void UIWebView::Show() {
    if (Init()) _webview->Show(top, bottom, left, right);
}

void UIWebView::Load(const std::string& url) {
    if (Init())
        _webview->Load(url);
    else
        SystemBrowser::Open(url);
}

void UIWebView::Close() {
    if (_webview) _webview->Close();
}

void UIWebView::CallJS(const std::string& funName, const std::string& msg) {
    if (_webview) _webview->CallJS(funName, msg);
}

// The first handler of a name stays: registering again changes nothing until UnregistJS removes
// it.
void UIWebView::RegistJS(const std::string& name, JsAction action) { _jsActions.try_emplace(name, std::move(action)); }

// Removal goes by name alone; the action passed is ignored.
void UIWebView::UnregistJS(const std::string& name, const JsAction&) { _jsActions.erase(name); }

void UIWebView::OnJsCall(const std::string& msg) {
    platform::Log::Info("ULiteWebView OnJsCall: " + msg);
    try {
        // Only the first "?" splits: "open?a?b" calls "open" with "a?b". "open?" passes an empty
        // string, and "open" passes none.
        const auto mark = msg.find('?');
        const auto handler = _jsActions.find(std::string_view(msg).substr(0, mark));
        if (handler == _jsActions.end() || !handler->second) return;
        // A copy: the handler may unregister itself.
        const JsAction action = handler->second;
        action(mark == std::string::npos ? std::nullopt : std::optional(msg.substr(mark + 1)));
    } catch (const std::exception& e) {
        platform::Log::Error("ULiteWebView\uFF1AWrong JS Msg [" + msg + "]");
        platform::Log::Error(e.what());
    }
}

std::string UIWebView::GetFullName(platform::Object*) const {
    std::string name = Owner().Name();
    // Puts each parent in front, so View under Panel under Canvas gives "Canvas/Panel/View".
    for (const platform::SceneObject* parent = Owner().Parent(); parent; parent = parent->Parent())
        name = parent->Name() + "/" + name;
    return name;
}

void UIWebView::OnDestroy() { _jsActions.clear(); }

}  // namespace host
