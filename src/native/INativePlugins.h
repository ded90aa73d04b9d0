#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace host {

// A back end of the native services: the methods of the phone's native side,
// called by name. Calls return at once; what the native side answers later
// comes back as native messages (SDKAdapter::OnMessage).
class INativePlugins {
public:
    // The arguments a native method takes: strings and 32-bit integers. The
    // strings are the caller's, and the list the caller's braces: both are
    // read during the call only, so a call allocates nothing for them.
    using Arg = std::variant<std::string_view, std::int32_t>;
    using Args = std::initializer_list<Arg>;

    virtual ~INativePlugins() = default;

    virtual void Initialize() = 0;
    // A failure is logged as "Call Native Failed: " + method + "\n" + the
    // error, and the caller is not told.
    virtual void Call(const std::string& method, const Args& args) = 0;
    // A method with a result: text, or the bytes of "loadAsset". None when the
    // call failed (logged as above) or gave nothing.
    template <class T>
    requires std::same_as<T, std::string> std::optional<T> Call(const std::string& method, const Args& args) {
        return CallForResult(method, args);
    }

    // The log line of a failed call, through the host log (silent while
    // logging is off).
    static void LogFailure(const std::string& method, const std::string& error);

protected:
    virtual std::optional<std::string> CallForResult(const std::string& method, const Args& args) = 0;
};

}  // namespace host
