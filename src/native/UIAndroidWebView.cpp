/*
 * Turns each web view request into a call by name on the Java plugin object, with the arguments in
 * the order given.
 */
#include "native/UIAndroidWebView.h"

#include "native/JavaBridge.h"

namespace host {

UIAndroidWebView::UIAndroidWebView(const std::string& gameObject)
    : _ajo(JavaObject::New(JavaBridge::Env(), PLUGIN_CLASS)) {
    // New has already logged a failure, so an empty object is simply left for Made to report.
    if (_ajo) _ajo.Call("registCallBackGameObjectName", {gameObject});
}

void UIAndroidWebView::Show(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right) {
    _ajo.Call("show", {top, bottom, left, right});
}

void UIAndroidWebView::Load(const std::string& url) { _ajo.Call("loadUrl", {url}); }

void UIAndroidWebView::Close() { _ajo.Call("close", {}); }

void UIAndroidWebView::CallJS(const std::string& funName, const std::string& msg) {
    _ajo.Call("callJs", {funName, msg});
}

}  // namespace host
