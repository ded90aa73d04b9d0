#pragma once

#include <jni.h>

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "native/INativePlugins.h"

namespace host {

// A Java object whose methods the host calls by name, main thread only.
// Strings cross as java.lang.String; a 32-bit integer goes to a parameter
// declared int, or else to one declared java.lang.Integer, boxed. Each
// method is looked up once for its argument kinds. A missing method or a
// Java exception is cleared and logged as "Call Native Failed: " + method +
// "\n" + the exception, and the call gives none.
class JavaObject {
public:
    JavaObject() = default;
    // Holds object through a global reference of its own.
    JavaObject(JNIEnv* env, jobject object);
    // A new instance of a class made with no arguments; empty (logged as a
    // failed call of "<init>") when it cannot be made.
    static JavaObject New(JNIEnv* env, const char* className);
    ~JavaObject();
    JavaObject(JavaObject&& other) noexcept;
    JavaObject& operator=(JavaObject&& other) noexcept;

    explicit operator bool() const { return mObject != nullptr; }
    jobject Get() const { return mObject; }

    void Call(const std::string& method, const INativePlugins::Args& args);
    // A method returning a String; none for null.
    std::optional<std::string> CallString(const std::string& method, const INativePlugins::Args& args);

private:
    struct Method {
        jmethodID id = nullptr;
        bool boxed = false;  // integers go as java.lang.Integer
    };

    // The method for these arguments and result type (a JNI descriptor);
    // none after logging the failure.
    const Method* Find(JNIEnv* env, const std::string& method, const INativePlugins::Args& args, const char* result);
    // The arguments as Java values, the references among them local ones
    // for Release; false after logging the failure.
    bool Convert(JNIEnv* env, const std::string& name, const Method& method, const INativePlugins::Args& args,
                 jvalue* values);
    // Deletes the references among the first count values.
    static void Release(JNIEnv* env, const INativePlugins::Args& args, const Method& method, const jvalue* values,
                        std::size_t count);
    // After a call: false, logged, when it threw.
    static bool Succeeded(JNIEnv* env, const std::string& method);

    void Reset();

    jobject mObject = nullptr;
    jclass mClass = nullptr;
    jclass mInteger = nullptr;
    jmethodID mIntegerOf = nullptr;
    // By name, then by argument kinds and result ("SI" + "V"); a deque keeps
    // what Find hands out in place.
    std::unordered_map<std::string, std::deque<std::pair<std::string, Method>>> mMethods;
};

}  // namespace host
