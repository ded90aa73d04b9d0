#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/base/Math.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/UIRect.h"

namespace host {

// Small operations shared by the host and the scripts.
class Util {
public:
    // A value as the scripts pass it: nil, a boolean, a number or a string.
    // Script numbers arrive as doubles; host callers may pass exact integers.
    using Value = std::variant<std::monostate, bool, double, std::int64_t, std::string>;

    // Numeric conversions. Fractions round to the nearest integer, halves to
    // even; numeric text is parsed; true and false are 1 and 0. Anything else
    // throws std::invalid_argument, a value out of range std::out_of_range.
    static std::int32_t Int(const Value& o);
    static std::int64_t Long(const Value& o);
    // Narrows to a 32-bit float first, then rounds to 2 decimals, halves to even.
    static float Float(const Value& o);

    // Uniform in [min, max); min when min == max.
    static int RandomInt(int min, int max);
    // Uniform in [min, max].
    static float Random(float min, float max);

    // value with insert placed before the UTF-16 code unit at index.
    static std::string StrInsert(int index, std::string_view value, std::string_view insert);

    // Milliseconds since 1970-01-01 00:00:00 UTC.
    static std::int64_t GetTime();
    static double GetTimestamp();

    // MD5 as 32 lower-case hexadecimal digits.
    static std::string MD5(std::string_view source);
    static std::string MD5File(const std::string& file);  // throws std::runtime_error

    static std::int64_t GetFileSize(const std::string& file);
    // The file as UTF-8; a UTF-8 byte-order mark is dropped, UTF-16 text with
    // one is converted.
    static std::string GetFileText(const std::string& path);
    static void CreateFolder(const std::string& path);
    // A full collection of the script state, then the assets nobody holds
    // any more are unloaded; nothing without a script host.
    static void ClearMemory();

    // The host log (core/HostLog.h) as scripts reach it.
    static void Log(std::string_view str);  // only while AppConst::IsLogger
    static void LogWarning(std::string_view str);
    static void LogError(std::string_view str);
    // Appends str to the on-screen debug console (UIDebug).
    static void LogUI(std::string_view str);
    // Appends str and a line feed to "log.txt" in the persistent data
    // directory, starting the file over once it has reached 2 MiB.
    static void LogFile(std::string_view str);

    // Scene hierarchy: a path is relative, its parts separated by "/".
    static platform::Transform* Find(platform::Transform* trans, std::string_view subnode);
    static platform::SceneObject* Child(platform::SceneObject* go, std::string_view subnode);
    static platform::SceneObject* Child(platform::Transform* trans, std::string_view subnode);
    // The object at a path under the given object's parent.
    static platform::SceneObject* Peer(platform::SceneObject* go, std::string_view subnode);
    static platform::SceneObject* Peer(platform::Transform* trans, std::string_view subnode);
    static platform::SceneObject* AddChild(platform::SceneObject* parent, const platform::ObjectTemplate& prefab);
    // The same from a live object and its subtree, copied as a template's tree is built.
    static platform::SceneObject* AddChild(platform::SceneObject* parent, const platform::SceneObject& prefab);
    template <class T>
    static T* AddChild(platform::SceneObject* parent, const platform::ObjectTemplate& prefab) {
        platform::SceneObject* copy = AddChild(parent, prefab);
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    // The component of a type on the object at a path, or none.
    static platform::Component* Get(platform::SceneObject* go, std::string_view subnode, const platform::TypeInfo& type);
    template <class T>
    static T* Get(platform::SceneObject* go, std::string_view subnode) {
        return static_cast<T*>(Get(go, subnode, T::StaticType()));
    }
    template <class T>
    static T* Get(platform::Transform* trans, std::string_view subnode) {
        return Get<T>(trans ? &trans->Owner() : nullptr, subnode);
    }
    template <class T>
    static T* Get(platform::Component* com, std::string_view subnode) {
        return Get<T>(com ? &com->Owner() : nullptr, subnode);
    }
    // Destroys the object's components of a type and attaches a new one.
    static platform::Component* Add(platform::SceneObject* go, const platform::TypeInfo& type);
    template <class T>
    static T* Add(platform::SceneObject* go) {
        return static_cast<T*>(Add(go, T::StaticType()));
    }
    template <class T>
    static T* Add(platform::Transform* trans) {
        return Add<T>(trans ? &trans->Owner() : nullptr);
    }
    // Destroys every child, from the last to the first.
    static void ClearChild(platform::Transform* go);

    // Screen points in pixels. UI canvases are screen overlays, so the world
    // plane of a UI rectangle is the screen itself.
    static platform::Vec2 ScreenPointToLocalPoint(platform::UIRect* rt, platform::Vec2 pos);
    static platform::Vec2 ScreenPointToLocal(platform::UIRect* parent, platform::Vec2 pos);
    static platform::Vec2 ScreenPointToWorld(platform::UIRect* parent, platform::Vec2 pos);
    static void PlayMovie(const std::string& name);

    // Skeletal animation shortcuts; nothing happens when the object has no armature.
    static void PlayDragonBones(platform::SceneObject* go);
    static void StopDragonBones(platform::SceneObject* go);
    static void PlayDragonBones(platform::SceneObject* go, int times, std::function<void()> callback);
    static void RemoveDragonBones(const std::string& name);

    static bool NetAvailable();
    static bool IsWifi();
    // Clipboard copies go through the native services adapter.
    static void CopyText(std::string_view text);

    // Calls the script function at a dotted global path ("sdk_mgr.message")
    // with the arguments in order. Nothing happens when the script host is
    // not registered or has no such function (it logs the miss).
    template <class... A>
    static void CallLuaFunction(std::string_view name, A&&... args) {
        InvokeLuaFunction<void>(name, std::forward<A>(args)...);
    }
    // The same, giving the script's first result as R; R's default when
    // nothing was called or the function gave nil or nothing.
    template <class R, class... A>
    static R InvokeLuaFunction(std::string_view name, A&&... args) {
        auto* state = ScriptState();
        if (!state) return R();
        platform::lua::HostCall call(state->Life());
        if (!state->PushFunction(call.L(), name)) return R();
        if constexpr (std::is_void_v<R>)
            return call.Run(std::forward<A>(args)...);
        else
            return call.Run<std::optional<R>>(std::forward<A>(args)...).value_or(R());
    }

    // The state of the facade's script host; none without a registered host
    // or state.
    static platform::lua::LuaState* ScriptState();

    // What Util reaches of the script host and the assets, which sit above
    // util/: the script host registers it as the program starts.
    struct ScriptHost {
        platform::lua::LuaState* (*state)() = nullptr;
        void (*clearMemory)() = nullptr;
    };
    static bool SetScriptHost(ScriptHost host);
};

}  // namespace host
