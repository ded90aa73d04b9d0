#include "native/JavaObject.h"

#include <array>
#include <utility>

#include "native/JavaBridge.h"

namespace host {
namespace {

constexpr std::size_t kMaxArgs = 8;

bool IsText(const INativePlugins::Arg& arg) { return std::holds_alternative<std::string_view>(arg); }

}  // namespace

JavaObject::JavaObject(JNIEnv* env, jobject object) {
    jclass type = env->GetObjectClass(object);
    jclass integer = env->FindClass("java/lang/Integer");
    mObject = env->NewGlobalRef(object);
    mClass = static_cast<jclass>(env->NewGlobalRef(type));
    mInteger = static_cast<jclass>(env->NewGlobalRef(integer));
    mIntegerOf = env->GetStaticMethodID(integer, "valueOf", "(I)Ljava/lang/Integer;");
    env->DeleteLocalRef(integer);
    env->DeleteLocalRef(type);
}

JavaObject JavaObject::New(JNIEnv* env, const char* className) {
    jclass type = env->FindClass(className);
    jmethodID init = type ? env->GetMethodID(type, "<init>", "()V") : nullptr;
    jobject object = init ? env->NewObject(type, init) : nullptr;
    JavaObject made;
    if (object)
        made = JavaObject(env, object);
    else
        INativePlugins::LogFailure(std::string(className) + ".<init>",
                                   JavaBridge::TakeException(env).value_or("no such class"));
    env->DeleteLocalRef(object);
    env->DeleteLocalRef(type);
    return made;
}

JavaObject::~JavaObject() { Reset(); }

JavaObject::JavaObject(JavaObject&& other) noexcept { *this = std::move(other); }

JavaObject& JavaObject::operator=(JavaObject&& other) noexcept {
    if (this == &other) return *this;
    Reset();
    mObject = std::exchange(other.mObject, nullptr);
    mClass = std::exchange(other.mClass, nullptr);
    mInteger = std::exchange(other.mInteger, nullptr);
    mIntegerOf = std::exchange(other.mIntegerOf, nullptr);
    mMethods = std::move(other.mMethods);
    other.mMethods.clear();
    return *this;
}

void JavaObject::Reset() {
    if (!mObject) return;
    JNIEnv* env = JavaBridge::Env();
    env->DeleteGlobalRef(mObject);
    env->DeleteGlobalRef(mClass);
    env->DeleteGlobalRef(mInteger);
    mObject = nullptr;
    mMethods.clear();
}

void JavaObject::Call(const std::string& method, const INativePlugins::Args& args) {
    JNIEnv* env = JavaBridge::Env();
    std::array<jvalue, kMaxArgs> values{};
    const Method* found = Find(env, method, args, "V");
    if (!found || !Convert(env, method, *found, args, values.data())) return;
    env->CallVoidMethodA(mObject, found->id, values.data());
    Release(env, args, *found, values.data(), args.size());
    Succeeded(env, method);
}

std::optional<std::string> JavaObject::CallString(const std::string& method, const INativePlugins::Args& args) {
    JNIEnv* env = JavaBridge::Env();
    std::array<jvalue, kMaxArgs> values{};
    const Method* found = Find(env, method, args, "Ljava/lang/String;");
    if (!found || !Convert(env, method, *found, args, values.data())) return std::nullopt;
    auto result = static_cast<jstring>(env->CallObjectMethodA(mObject, found->id, values.data()));
    Release(env, args, *found, values.data(), args.size());
    if (!Succeeded(env, method) || !result) return std::nullopt;
    std::string text = JavaBridge::ToUtf8(env, result);
    env->DeleteLocalRef(result);
    return text;
}

const JavaObject::Method* JavaObject::Find(JNIEnv* env, const std::string& method, const INativePlugins::Args& args,
                                           const char* result) {
    if (!mObject || args.size() > kMaxArgs) {
        INativePlugins::LogFailure(method, mObject ? "more than 8 arguments" : "no Java object");
        return nullptr;
    }
    // The argument kinds and the result, made without allocating: a call
    // already looked up costs no more than this and a comparison.
    std::array<char, kMaxArgs + 64> kinds{};
    std::size_t length = 0;
    bool integers = false;
    for (const auto& arg : args) {
        kinds[length++] = IsText(arg) ? 'S' : 'I';
        integers = integers || !IsText(arg);
    }
    const std::string_view resultType(result);  // at most "Ljava/lang/String;"
    resultType.copy(kinds.data() + length, resultType.size());
    const std::string_view shape(kinds.data(), length + resultType.size());
    auto& known = mMethods[method];
    for (const auto& [knownShape, found] : known)
        if (knownShape == shape) return &found;

    std::string error;
    for (const bool boxed : {false, true}) {
        if (boxed && !integers) break;
        std::string descriptor = "(";
        for (const auto& arg : args)
            descriptor += IsText(arg) ? "Ljava/lang/String;" : boxed ? "Ljava/lang/Integer;" : "I";
        descriptor += ')';
        descriptor += result;
        if (jmethodID id = env->GetMethodID(mClass, method.c_str(), descriptor.c_str()))
            return &known.emplace_back(std::string(shape), Method{id, boxed}).second;
        error = JavaBridge::TakeException(env).value_or("no method " + method + descriptor);
    }
    INativePlugins::LogFailure(method, error);
    return nullptr;
}

bool JavaObject::Convert(JNIEnv* env, const std::string& name, const Method& method, const INativePlugins::Args& list,
                         jvalue* values) {
    const INativePlugins::Arg* args = std::data(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (const auto* text = std::get_if<std::string_view>(&args[i]))
            values[i].l = JavaBridge::ToJava(env, *text);
        else if (method.boxed)
            values[i].l = env->CallStaticObjectMethod(mInteger, mIntegerOf, std::get<std::int32_t>(args[i]));
        else
            values[i].i = std::get<std::int32_t>(args[i]);
        if ((IsText(args[i]) || method.boxed) && !values[i].l) {
            Release(env, list, method, values, i);
            INativePlugins::LogFailure(name, JavaBridge::TakeException(env).value_or("out of memory"));
            return false;
        }
    }
    return true;
}

void JavaObject::Release(JNIEnv* env, const INativePlugins::Args& list, const Method& method, const jvalue* values,
                         std::size_t count) {
    const INativePlugins::Arg* args = std::data(list);
    for (std::size_t i = 0; i < count; ++i)
        if (IsText(args[i]) || method.boxed) env->DeleteLocalRef(values[i].l);
}

bool JavaObject::Succeeded(JNIEnv* env, const std::string& method) {
    if (!env->ExceptionCheck()) return true;
    const auto error = JavaBridge::TakeException(env);
    if (error) INativePlugins::LogFailure(method, *error);
    return !error;
}

}  // namespace host
