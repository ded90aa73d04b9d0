/*
 * Sends script requests to a native back end by method name and brings its answers back to one
 * script function. Awake picks the back end once, and the request methods then pass their
 * arguments on as a list. Answers that come later arrive through NativeMessageQueue at OnMessage,
 * which splits them and calls the script. Web posts take another path: they run as coroutine tasks
 * that wait for an HTTP request. The Stack specialization turns a script table into the form such
 * a post sends.
 */
#include "native/SDKAdapter.h"

#include <algorithm>

#include "core/HostLog.h"
#include "native/AndroidPlugins.h"
#include "native/DefaultPlugins.h"
#include "native/JavaBridge.h"
#include "native/NativeMessageQueue.h"
#include "platform/http/HttpClient.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Input.h"
#include "platform/scene/SceneObject.h"
#include "util/Utf16.h"
#include "util/Util.h"

namespace host::platform::lua {

// A form from a script's table of names and values (strings, numbers or
// booleans), in the order of the names: a script table has none of its own.
template <>
struct Stack<WebForm> {
    static std::string ScriptName() { return "table"; }
    // The index must be absolute: a negative one would point at another slot as soon as lua_next's
    // key is pushed.
    static WebForm Check(lua_State* L, int i) {
        constexpr const char* expected = "table of strings, numbers and booleans";
        if (lua_type(L, i) != LUA_TTABLE) ArgError(L, i, expected);
        // Every entry is checked before anything is built: nothing of C++
        // may be left to destroy when the error is raised.
        for (lua_pushnil(L); lua_next(L, i); lua_pop(L, 1)) {
            const int value = lua_type(L, -1);
            // The key is at -2 and the value at -1. A list such as {"x"} is refused, because its
            // key is the number 1.
            if (lua_type(L, -2) != LUA_TSTRING ||
                (value != LUA_TSTRING && value != LUA_TNUMBER && value != LUA_TBOOLEAN)) {
                // Takes off both the value and the key, so the stack is as the caller left it when
                // the error is raised.
                lua_pop(L, 2);
                ArgError(L, i, expected);
            }
        }
        WebForm form;
        for (lua_pushnil(L); lua_next(L, i); lua_pop(L, 1)) {
            std::string value;
            // Booleans are written out here because Lua's own string conversion covers only
            // strings and numbers.
            if (lua_type(L, -1) == LUA_TBOOLEAN) {
                value = lua_toboolean(L, -1) ? "true" : "false";
            } else {
                lua_pushvalue(L, -1);  // a number's text form, made on a copy so that lua_next sees the number
                value = Stack<std::string>::Check(L, -1);
                lua_pop(L, 1);
            }
            // The key can be read in place: the first pass proved it a string, so reading it
            // converts nothing under lua_next.
            form.fields.emplace_back(Stack<std::string>::Check(L, -2), std::move(value));
        }
        // lua_next promises no order, so sorting gives equal tables equal forms: {b=2, a=true}
        // becomes a=true, then b=2.
        std::sort(form.fields.begin(), form.fields.end());
        return form;
    }
};

}  // namespace host::platform::lua

namespace host {

using platform::Wait;

// Scripts get the Start methods under the names WebRequest and WebRequest2. The coroutines of
// those names are not bound, since a Task does nothing for a script unless StartTask runs it.
HOST_DESCRIBE(SDKAdapter) {
    type.Constant("GO_NAME", std::string(SDKAdapter::GO_NAME))
        .Constant("LUA_RECEIVER", std::string(SDKAdapter::LUA_RECEIVER))
        .Static<&SDKAdapter::GetInstance>("GetInstance")
        .Method<&SDKAdapter::Login>("Login")
        .Method<&SDKAdapter::Logout>("Logout")
        .Method<&SDKAdapter::Bind>("Bind")
        .Method<&SDKAdapter::Upload>("Upload")
        .Method<&SDKAdapter::CopyText>("CopyText")
        .Method<&SDKAdapter::ShowHelp>("ShowHelp")
        .Method<&SDKAdapter::PlayAD>("PlayAD")
        .Method<&SDKAdapter::SetTDEvent>("SetTDEvent")
        .Method<&SDKAdapter::SetTDAccount>("SetTDAccount")
        .Method<&SDKAdapter::SetTDServer>("SetTDServer")
        .Method<&SDKAdapter::SetTDName>("SetTDName")
        .Method<&SDKAdapter::SetTDLevel>("SetTDLevel")
        .Method<&SDKAdapter::SetTDReward>("SetTDReward")
        .Method<&SDKAdapter::SetTDConsume>("SetTDConsume")
        .Method<&SDKAdapter::GetDeviceID>("GetDeviceID")
        .Method<&SDKAdapter::GetMacAddress>("GetMacAddress")
        .Method<&SDKAdapter::LoadAsset>("LoadAsset")
        .Method<&SDKAdapter::LoadAssetText>("LoadAssetText")
        .Method<&SDKAdapter::OnMessage>("OnMessage")
        .Method<&SDKAdapter::Report>("Report")
        .Method<&SDKAdapter::StartWebRequest>("WebRequest")
        .Method<&SDKAdapter::StartWebRequest2>("WebRequest2");
}

// The object must carry GO_NAME, because NativeMessageQueue looks its targets up by object name;
// under another name the native answers would find no receiver.
SDKAdapter* SDKAdapter::GetInstance() {
    if (!mInstance) {
        platform::Engine& engine = platform::Engine::Current();
        platform::SceneObject& object = engine.CreateObject(GO_NAME);
        engine.DontDestroyOnLoad(object);
        mInstance = object.AddComponent<SDKAdapter>();
    }
    return mInstance.Get();
}

// Made here rather than by GetInstance alone, so that an adapter attached
// any other way has its back end too.
void SDKAdapter::Awake() {
    // The returned service is not used here. The call is made for the engine's queue service,
    // whose Poll brings native answers to OnMessage.
    NativeMessageQueue::Of(GetEngine());
    Initialize();
}

// The choice is made at this moment, so a Java side attached afterwards does not change the back
// end. The request methods and Update use mPlugins without a null test, so this has to run before
// them.
void SDKAdapter::Initialize() {
    if (JavaBridge::Attached())
        mPlugins = std::make_unique<AndroidPlugins>(GetEngine().Package());
    else
        mPlugins = std::make_unique<DefaultPlugins>(GetEngine().Package());
    mPlugins->Initialize();
}

void SDKAdapter::Update() {
    if (platform::Input::Of(GetEngine()).KeyWentDown(platform::Key::Escape)) mPlugins->Call("exit", {});
}

// The method names and the order and kinds of the arguments are a contract with the back end.
// Upload sends a string and then an integer, PlayAD the reverse; a Java method looked up by
// argument kinds would not be found if they were swapped.
void SDKAdapter::Login(std::int32_t type) { mPlugins->Call("login", {type}); }
void SDKAdapter::Logout() { mPlugins->Call("logout", {}); }
void SDKAdapter::Bind(std::int32_t type) { mPlugins->Call("bind", {type}); }
void SDKAdapter::Upload(const std::string& json, std::int32_t type) { mPlugins->Call("upload", {json, type}); }
void SDKAdapter::CopyText(const std::string& text) { mPlugins->Call("copyText", {text}); }
void SDKAdapter::ShowHelp() { mPlugins->Call("showHelp", {}); }
void SDKAdapter::PlayAD(std::int32_t type, const std::string& key) { mPlugins->Call("playAD", {type, key}); }
void SDKAdapter::SetTDEvent(const std::string& id) { mPlugins->Call("setTDEvent", {id}); }
void SDKAdapter::SetTDAccount(const std::string& uid) { mPlugins->Call("setTDAccount", {uid}); }
void SDKAdapter::SetTDServer(const std::string& val) { mPlugins->Call("setTDServer", {val}); }
void SDKAdapter::SetTDName(const std::string& val) { mPlugins->Call("setTDName", {val}); }
void SDKAdapter::SetTDLevel(std::int32_t val) { mPlugins->Call("setTDLevel", {val}); }
void SDKAdapter::SetTDReward(const std::string& flag, std::int32_t val) { mPlugins->Call("setTDReward", {flag, val}); }
void SDKAdapter::SetTDConsume(const std::string& flag, std::int32_t val) {
    mPlugins->Call("setTDConsume", {flag, val});
}
// Unlike the requests above, these calls hand their result straight back instead of through
// OnMessage.
std::optional<std::string> SDKAdapter::GetDeviceID() { return mPlugins->Call<std::string>("getDeviceID", {}); }
std::optional<std::string> SDKAdapter::GetMacAddress() { return mPlugins->Call<std::string>("getMacAddress", {}); }
std::optional<std::string> SDKAdapter::LoadAsset(const std::string& path) {
    return mPlugins->Call<std::string>("loadAsset", {path});
}

std::string SDKAdapter::LoadAssetText(const std::string& path) {
    const auto bytes = LoadAsset(path);
    // The trip through UTF-16 is what replaces malformed sequences. A file that cannot be read and
    // an empty one both give an empty string.
    return bytes ? Utf16::ToUtf8(Utf16::FromUtf8(*bytes)) : std::string();
}

void SDKAdapter::OnMessage(const std::string& param) {
    LogInfo("SDK Message: " + param);
    const auto bar = param.find('|');
    const std::string kind = param.substr(0, bar);
    std::string value;
    // For "pay|5|x" the bars are at 3 and 5, so one character is taken and the value is "5"; the
    // rest is ignored. For "pay|5" the second search gives npos, and substr cuts the huge count
    // down to the end of the text.
    if (bar != std::string::npos) value = param.substr(bar + 1, param.find('|', bar + 1) - bar - 1);
    Util::CallLuaFunction(LUA_RECEIVER, kind, value);
}

void SDKAdapter::Report(const std::string& url, const std::string& data) {
    LogInfo("Request Report: " + url + " \ndata:" + data);
    StartTask(WebRequest2(url, data));
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first wait.
platform::Task SDKAdapter::WebRequest(std::string url, WebForm dict, std::function<void(bool, std::string)> callback) {
    auto request = platform::HttpClient::Of(GetEngine()).PostForm(std::move(url), std::move(dict.fields));
    co_await Wait::For(request);
    if (request->Failed()) {
        // Copied out first, since the request is released before the callback gets the error.
        const std::string error = request->Error();
        LogInfo("Web Request Failed: " + error);
        request.reset();
        if (callback) callback(false, error);
        co_return;
    }
    LogInfo("Web Request Result: " + request->Text());
    if (callback) callback(true, request->Text());
}

platform::Task SDKAdapter::WebRequest2(std::string url, std::string data) {
    auto request =
        platform::HttpClient::Of(GetEngine()).PostRaw(std::move(url), std::move(data), "application/octet-stream");
    co_await Wait::For(request);
    if (request->Failed())
        LogInfo("Web Request Failed: " + request->Error());
    else
        LogInfo("Web Request Result: " + request->Text());
}

void SDKAdapter::StartWebRequest(const std::string& url, const WebForm& dict,
                                 std::function<void(bool, std::string)> callback) {
    // The form is copied into the coroutine, as the caller's table value lasts only for this call.
    StartTask(WebRequest(url, dict, std::move(callback)));
}

void SDKAdapter::StartWebRequest2(const std::string& url, const std::string& data) {
    StartTask(WebRequest2(url, data));
}

}  // namespace host
