#include "util/Util.h"

#include "core/AppConst.h"
#include "core/HostLog.h"
#include "platform/backend/Backend.h"
#include "platform/base/Strings.h"
#include "platform/crypto/Md5.h"
#include "platform/device/Device.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Armature.h"
#include "platform/scene/ArmatureFactory.h"
#include "platform/scene/Engine.h"
#include "util/UIDebug.h"
#include "util/Utf16.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

// Int, Long and Float take whatever value a script hands them.
namespace host::platform::lua {

template <>
struct Stack<Util::Value> {
    static Util::Value Check(lua_State* L, int i) {
        switch (lua_type(L, i)) {
            case LUA_TNONE:
            case LUA_TNIL: return std::monostate{};
            case LUA_TBOOLEAN: return lua_toboolean(L, i) != 0;
            case LUA_TNUMBER: return static_cast<double>(lua_tonumber(L, i));
            case LUA_TSTRING: return Stack<std::string>::Check(L, i);
            default: ArgError(L, i, "number, string or boolean");
        }
    }
};

}  // namespace host::platform::lua

namespace host {
namespace {

constinit Util::ScriptHost gScriptHost;  // set while the program starts, read after

using platform::Component;
using platform::Device;
using platform::Object;
using platform::SceneObject;

// Util.CallLuaFunction(name, ...) and Util.InvokeLuaFunction(name, ...) for
// scripts: the function found is called in the caller's state with the
// other arguments, giving `results` results.
int CallByName(lua_State* L, int results) {
    const std::string_view name = platform::lua::Stack<std::string_view>::Check(L, 1);
    platform::lua::LuaState* state = Util::ScriptState();
    if (state && state->L() != platform::lua::StateLifeOf(L)->L)
        luaL_error(L, "%s is called from another script state than the host's", lua_tostring(L, 1));
    if (!state || !state->PushFunction(L, name)) {
        lua_settop(L, 0);
        lua_settop(L, results);  // nils
        return results;
    }
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, results);
    return results;
}

int CallLuaFunction(lua_State* L) {
    return platform::lua::Guarded(L, [L] { return CallByName(L, 0); });
}

int InvokeLuaFunction(lua_State* L) {
    return platform::lua::Guarded(L, [L] { return CallByName(L, 1); });
}

// The hierarchy functions for scripts take a scene object or any of its
// components where the host's forms take a scene object or a transform;
// components are named by their class.
SceneObject* ChildOf(Object* o, std::string_view subnode) { return Util::Child(SceneObject::Of(o), subnode); }

SceneObject* PeerOf(Object* o, std::string_view subnode) { return Util::Peer(SceneObject::Of(o), subnode); }

Component* GetNamed(Object* o, std::string_view subnode, std::string_view typeName) {
    SceneObject* found = ChildOf(o, subnode);
    return found ? found->GetComponent(typeName) : nullptr;
}

Component* AddNamed(Object* o, std::string_view typeName) {
    const platform::TypeInfo* type = platform::TypeRegistry::Find(typeName);
    if (!type) throw std::invalid_argument("Util.Add: no class named " + std::string(typeName));
    return Util::Add(SceneObject::Of(o), *type);
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

std::string Describe(const Util::Value& o) {
    return std::visit(Overloaded{
                          [](std::monostate) -> std::string { return "nil"; },
                          [](bool b) -> std::string { return b ? "true" : "false"; },
                          [](double d) {
                              char text[32];
                              return std::string(text, std::to_chars(text, text + sizeof text, d).ptr);
                          },
                          [](std::int64_t i) { return std::to_string(i); },
                          [](const std::string& s) { return "\"" + s + "\""; },
                      },
                      o);
}

[[noreturn]] void NotANumber(const char* operation, const Util::Value& o) {
    throw std::invalid_argument(std::string("Util.") + operation + ": " + Describe(o) + " is not a number");
}

[[noreturn]] void OutOfRange(const char* operation, const Util::Value& o) {
    throw std::out_of_range(std::string("Util.") + operation + ": " + Describe(o) + " is out of range");
}

// Numeric text without surrounding blanks or a leading "+".
std::string_view NumericText(std::string_view text) {
    text = platform::TrimBlanks(text);
    if (text.starts_with('+') && !text.substr(1).starts_with('-')) text.remove_prefix(1);
    return text;
}

// Parses the whole of text as a finite T; false when it is not numeric text.
template <class T>
bool Parse(std::string_view text, T& value, const char* operation, const Util::Value& o) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size()) return false;
    if (error == std::errc::result_out_of_range) OutOfRange(operation, o);
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return false;
    return true;
}

template <class I>
I RoundToInteger(double d, const char* operation, const Util::Value& o) {
    if (std::isnan(d)) NotANumber(operation, o);
    double rounded = std::nearbyint(d);  // the default rounding mode: halves to even
    constexpr double limit = -static_cast<double>(std::numeric_limits<I>::min());  // 2^31 or 2^63, exact
    if (!(rounded >= -limit && rounded < limit)) OutOfRange(operation, o);
    return static_cast<I>(rounded);
}

template <class I>
I FromInteger(std::int64_t i, const char* operation, const Util::Value& o) {
    if (i < std::numeric_limits<I>::min() || i > std::numeric_limits<I>::max()) OutOfRange(operation, o);
    return static_cast<I>(i);
}

template <class I>
I ToInteger(const Util::Value& o, const char* operation) {
    return std::visit(Overloaded{
                          [&](std::monostate) -> I { NotANumber(operation, o); },
                          [](bool b) -> I { return b ? 1 : 0; },
                          [&](double d) { return RoundToInteger<I>(d, operation, o); },
                          [&](std::int64_t i) { return FromInteger<I>(i, operation, o); },
                          [&](const std::string& s) {
                              auto text = NumericText(s);
                              std::int64_t i = 0;
                              if (Parse(text, i, operation, o)) return FromInteger<I>(i, operation, o);
                              double d = 0;
                              if (Parse(text, d, operation, o)) return RoundToInteger<I>(d, operation, o);
                              NotANumber(operation, o);
                          },
                      },
                      o);
}

float ToFloat(const Util::Value& o) {
    // The smallest magnitude that rounds to infinity as a float: FLT_MAX plus
    // half of its last place.
    constexpr double overflow = 0x1.ffffffp+127;
    return std::visit(Overloaded{
                          [&](std::monostate) -> float { NotANumber("Float", o); },
                          [](bool b) -> float { return b ? 1.0f : 0.0f; },
                          [&](double d) {
                              if (std::isfinite(d) && std::fabs(d) >= overflow) OutOfRange("Float", o);
                              return static_cast<float>(d);
                          },
                          [](std::int64_t i) { return static_cast<float>(i); },
                          [&](const std::string& s) {
                              float f = 0;
                              if (!Parse(NumericText(s), f, "Float", o)) NotANumber("Float", o);
                              return f;
                          },
                      },
                      o);
}

std::mt19937& Generator() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

[[noreturn]] void FileFailure(const char* what, const std::string& path) {
    throw std::runtime_error(std::string("cannot ") + what + " " + path + ": " + std::strerror(errno));
}

// Hands the file's content to consume in chunks of 64 KiB: few enough system
// calls, and small enough that a chunk is still in the cache when consumed.
template <class Consume>
void ReadChunks(const std::string& path, Consume consume) {
    constexpr std::size_t chunkSize = std::size_t{64} << 10;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) FileFailure("open", path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::vector<char> buffer(chunkSize);
    for (;;) {
        auto got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FileFailure("read", path);
        if (got == 0) return;
        consume(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
}

// UTF-16 text after a byte-order mark, as UTF-8.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        auto first = static_cast<unsigned char>(bytes[2 * i]);
        auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    auto text = Utf16::ToUtf8(units);
    if (bytes.size() % 2 != 0) text += "\xEF\xBF\xBD";  // a dangling half unit
    return text;
}

constexpr std::uintmax_t logFileLimit = 2'097'152;  // 2 MiB

}  // namespace

bool Util::SetScriptHost(ScriptHost host) {
    gScriptHost = host;
    return true;
}

platform::lua::LuaState* Util::ScriptState() { return gScriptHost.state ? gScriptHost.state() : nullptr; }

void Util::ClearMemory() {
    if (gScriptHost.clearMemory) gScriptHost.clearMemory();
}

HOST_DESCRIBE_STATIC(Util) {
    using PlayOnce = void (*)(SceneObject*);
    using PlayTimes = void (*)(SceneObject*, int, std::function<void()>);
    type.Static<&Util::Int>("Int")
        .Static<&Util::Long>("Long")
        .Static<&Util::Float>("Float")
        .Static<&Util::RandomInt>("RandomInt")
        .Static<&Util::Random>("Random")
        .Static<&Util::StrInsert>("StrInsert")
        .Static<&Util::GetTime>("GetTime")
        .Static<&Util::GetTimestamp>("GetTimestamp")
        .Static<&Util::MD5>("MD5")
        .Static<&Util::MD5File>("MD5File")
        .Static<&Util::GetFileSize>("GetFileSize")
        .Static<&Util::GetFileText>("GetFileText")
        .Static<&Util::CreateFolder>("CreateFolder")
        .Static<&Util::ClearMemory>("ClearMemory")
        .Static<&Util::Log>("Log")
        .Static<&Util::LogWarning>("LogWarning")
        .Static<&Util::LogError>("LogError")
        .Static<&Util::LogUI>("LogUI")
        .Static<&Util::LogFile>("LogFile")
        .Static<&Util::Find>("Find")
        .Static<&ChildOf>("Child")
        .Static<&PeerOf>("Peer")
        .Static<&GetNamed>("Get")
        .Static<&AddNamed>("Add")
        .Static<&Util::ClearChild>("ClearChild")
        .Static<&Util::ScreenPointToLocalPoint>("ScreenPointToLocalPoint")
        .Static<&Util::ScreenPointToLocal>("ScreenPointToLocal")
        .Static<&Util::ScreenPointToWorld>("ScreenPointToWorld")
        .Static<&Util::PlayMovie>("PlayMovie")
        .Static<static_cast<PlayOnce>(&Util::PlayDragonBones), static_cast<PlayTimes>(&Util::PlayDragonBones)>(
            "PlayDragonBones")
        .Static<&Util::StopDragonBones>("StopDragonBones")
        .Static<&Util::RemoveDragonBones>("RemoveDragonBones")
        .StaticProperty("NetAvailable", &Util::NetAvailable)
        .StaticProperty("IsWifi", &Util::IsWifi)
        .Static<&Util::CopyText>("CopyText")
        .Static("CallLuaFunction", &CallLuaFunction, "(string name, any...)")
        .Static("InvokeLuaFunction", &InvokeLuaFunction, "(string name, any...): any");
}

std::int32_t Util::Int(const Value& o) { return ToInteger<std::int32_t>(o, "Int"); }

std::int64_t Util::Long(const Value& o) { return ToInteger<std::int64_t>(o, "Long"); }

float Util::Float(const Value& o) {
    // A float times 100 is exact in a double (24 + 7 significant bits), so
    // nearbyint rounds the float's exact value, halves to even. Dividing back
    // rounds twice (to double, then to float) without harm: either the
    // quotient is the float itself (a float of 2^22 or more is a multiple of
    // 1/2), or it lies much farther from a midpoint between two floats than
    // the error of the first rounding.
    double hundredths = std::nearbyint(static_cast<double>(ToFloat(o)) * 100.0);
    return static_cast<float>(hundredths / 100.0);
}

int Util::RandomInt(int min, int max) {
    if (min > max) throw std::invalid_argument("Util.RandomInt: min is greater than max");
    if (min == max) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

float Util::Random(float min, float max) {
    if (!(std::isfinite(min) && std::isfinite(max) && min <= max))
        throw std::invalid_argument("Util.Random: needs finite bounds with min not greater than max");
    // Steps of 2^-24 over [0, 1], both ends included.
    constexpr int steps = 1 << 24;
    double t = std::uniform_int_distribution<int>(0, steps)(Generator()) / static_cast<double>(steps);
    auto r = static_cast<float>(min + t * (static_cast<double>(max) - min));
    return std::clamp(r, min, max);
}

std::string Util::StrInsert(int index, std::string_view value, std::string_view insert) {
    auto prefix = Utf16::PrefixOf(value, static_cast<std::size_t>(std::max(index, 0)));
    if (prefix.splitsPair)
        throw std::invalid_argument("Util.StrInsert: index " + std::to_string(index) + " splits a surrogate pair");
    if (index < 0 || prefix.units < static_cast<std::size_t>(index))
        throw std::out_of_range("Util.StrInsert: index " + std::to_string(index) + " is outside the string");
    std::string result(value.substr(0, prefix.bytes));
    result += insert;
    result += value.substr(prefix.bytes);
    return result;
}

std::int64_t Util::GetTime() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;  // 100 ns
    auto ticks = std::chrono::floor<Ticks>(Device::UtcNow().time_since_epoch()).count();
    return static_cast<std::int64_t>(static_cast<double>(ticks) * 0.0001);
}

double Util::GetTimestamp() { return static_cast<double>(GetTime()); }

std::string Util::MD5(std::string_view source) { return platform::Md5::Of(source); }

std::string Util::MD5File(const std::string& file) {
    try {
        platform::Md5 md5;
        ReadChunks(file, [&](std::string_view chunk) { md5.Update(chunk); });
        return md5.Finish();
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("md5file() fail, error:") + error.what());
    }
}

std::int64_t Util::GetFileSize(const std::string& file) {
    return static_cast<std::int64_t>(std::filesystem::file_size(file));
}

std::string Util::GetFileText(const std::string& path) {
    std::string bytes;
    ReadChunks(path, [&](std::string_view chunk) { bytes += chunk; });
    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) return std::string(text.substr(3));
    if (text.starts_with("\xFF\xFE")) return FromUtf16(text.substr(2), false);
    if (text.starts_with("\xFE\xFF")) return FromUtf16(text.substr(2), true);
    return bytes;
}

void Util::CreateFolder(const std::string& path) { std::filesystem::create_directories(path); }

void Util::Log(std::string_view str) { LogInfo(str); }

// Qualified: unqualified, these names would find the members themselves.
void Util::LogWarning(std::string_view str) { host::LogWarning(str); }

void Util::LogError(std::string_view str) { host::LogError(str); }

void Util::LogUI(std::string_view str) { UIDebug::Log(str); }

void Util::LogFile(std::string_view str) {
    auto path = Device::Facts().persistentDataPath + "/log.txt";
    std::error_code missing;
    auto size = std::filesystem::file_size(path, missing);
    std::FILE* file = std::fopen(path.c_str(), !missing && size >= logFileLimit ? "w" : "a");
    if (!file) FileFailure("open", path);
    bool written = std::fwrite(str.data(), 1, str.size(), file) == str.size() && std::fputc('\n', file) != EOF;
    if (std::fclose(file) != 0 || !written) FileFailure("write", path);
}

bool Util::NetAvailable() {
    return Device::Facts().reachability != platform::Reachability::NotReachable;
}

bool Util::IsWifi() { return Device::Facts().reachability == platform::Reachability::ViaLocalArea; }

void Util::CopyText(std::string_view) {}

platform::Transform* Util::Find(platform::Transform* trans, std::string_view subnode) {
    return trans ? trans->Find(subnode) : nullptr;
}

platform::SceneObject* Util::Child(platform::SceneObject* go, std::string_view subnode) {
    return go ? go->Find(subnode) : nullptr;
}

platform::SceneObject* Util::Child(platform::Transform* trans, std::string_view subnode) {
    return Child(trans ? &trans->Owner() : nullptr, subnode);
}

platform::SceneObject* Util::Peer(platform::SceneObject* go, std::string_view subnode) {
    return go ? Child(go->Parent(), subnode) : nullptr;
}

platform::SceneObject* Util::Peer(platform::Transform* trans, std::string_view subnode) {
    return Peer(trans ? &trans->Owner() : nullptr, subnode);
}

platform::SceneObject* Util::AddChild(platform::SceneObject* parent, const platform::ObjectTemplate& prefab) {
    return &prefab.Instantiate(platform::Engine::Current(), parent);
}

platform::SceneObject* Util::AddChild(platform::SceneObject* parent, const platform::SceneObject& prefab) {
    return &platform::ObjectTemplate::Copy(prefab, parent);
}

platform::Component* Util::Get(platform::SceneObject* go, std::string_view subnode, const platform::TypeInfo& type) {
    platform::SceneObject* found = Child(go, subnode);
    return found ? found->GetComponent(type) : nullptr;
}

platform::Component* Util::Add(platform::SceneObject* go, const platform::TypeInfo& type) {
    if (!go) return nullptr;
    for (auto& c : go->Components())
        if (c->Type().IsA(type)) go->GetEngine().Destroy(*c);
    return go->AddComponent(type);
}

void Util::ClearChild(platform::Transform* go) {
    if (!go) return;
    for (int i = go->ChildCount() - 1; i >= 0; --i) go->GetEngine().Destroy(go->GetChild(i)->Owner());
}

platform::Vec2 Util::ScreenPointToLocalPoint(platform::UIRect* rt, platform::Vec2 pos) {
    return rt ? platform::ScreenPointToLocalPoint(*rt, pos, nullptr) : platform::Vec2{};
}

platform::Vec2 Util::ScreenPointToLocal(platform::UIRect* parent, platform::Vec2 pos) {
    return ScreenPointToLocalPoint(parent, pos);
}

platform::Vec2 Util::ScreenPointToWorld(platform::UIRect* parent, platform::Vec2 pos) {
    return parent ? pos : platform::Vec2{};
}

void Util::PlayMovie(const std::string& name) { platform::Backend::Current().Video().PlayFullScreen(name); }

void Util::PlayDragonBones(platform::SceneObject* go) {
    if (auto* armature = go ? go->GetComponent<platform::Armature>() : nullptr) armature->Play("", -1);
}

void Util::StopDragonBones(platform::SceneObject* go) {
    if (auto* armature = go ? go->GetComponent<platform::Armature>() : nullptr) armature->Stop();
}

void Util::PlayDragonBones(platform::SceneObject* go, int times, std::function<void()> callback) {
    auto* armature = go ? go->GetComponent<platform::Armature>() : nullptr;
    if (!armature) return;
    // A one-shot listener: it unsubscribes itself on the first "complete".
    auto id = std::make_shared<int>(0);
    *id = armature->complete.Subscribe([armature, id, callback = std::move(callback)] {
        armature->complete.Unsubscribe(*id);
        if (callback) callback();
    });
    armature->Play(armature->animationName, times);
}

void Util::RemoveDragonBones(const std::string& name) {
    platform::ArmatureFactory::RemoveSkeletonData(name);
    platform::ArmatureFactory::RemoveTextureAtlasData(name);
}

}  // namespace host
