#include "native/JavaBridge.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "core/HostLog.h"
#include "native/NativeMessageQueue.h"
#include "util/Utf16.h"

namespace host {
namespace {

JavaVM* gVm = nullptr;
jobject gActivity = nullptr;

// Runs on any Java thread: it only queues. No C++ exception may leave it.
void JNICALL SendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring message) {
    try {
        NativeMessageQueue::Post(
            {JavaBridge::ToUtf8(env, object), JavaBridge::ToUtf8(env, method), JavaBridge::ToUtf8(env, message)});
    } catch (const std::bad_alloc&) {
        NativeMessageQueue::CountDropped();
    }
}

}  // namespace

bool JavaBridge::Attach(JNIEnv* env, jobject activity) {
    jclass bridge = env->FindClass(BRIDGE_CLASS);
    const JNINativeMethod methods[] = {
        {const_cast<char*>("sendMessage"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&SendMessage)},
    };
    if (!bridge || env->RegisterNatives(bridge, methods, 1) != JNI_OK) {
        LogError("The Java side has no " + std::string(BRIDGE_CLASS) +
                 ".sendMessage: " + TakeException(env).value_or("not registered"));
        if (bridge) env->DeleteLocalRef(bridge);
        return false;
    }
    env->DeleteLocalRef(bridge);
    Detach();
    env->GetJavaVM(&gVm);
    gActivity = env->NewGlobalRef(activity);
    return true;
}

void JavaBridge::Detach() {
    if (gActivity) Env()->DeleteGlobalRef(gActivity);
    gActivity = nullptr;
}

jobject JavaBridge::Activity() { return gActivity; }

JNIEnv* JavaBridge::Env() {
    void* env = nullptr;
    if (gVm->GetEnv(&env, JNI_VERSION_1_6) == JNI_EDETACHED) gVm->AttachCurrentThread(&env, nullptr);
    return static_cast<JNIEnv*>(env);
}

std::string JavaBridge::ToUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    std::u16string units(static_cast<std::size_t>(env->GetStringLength(text)), u'\0');
    static_assert(sizeof(jchar) == sizeof(char16_t));
    env->GetStringRegion(text, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
    return Utf16::ToUtf8(units);
}

jstring JavaBridge::ToJava(JNIEnv* env, std::string_view text) {
    // Short ASCII text, what most calls carry, is widened on the stack.
    std::array<jchar, 256> ascii;
    if (text.size() <= ascii.size() &&
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::copy(text.begin(), text.end(), ascii.begin());
        return env->NewString(ascii.data(), static_cast<jsize>(text.size()));
    }
    const std::u16string units = Utf16::FromUtf8(text);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::optional<std::string> JavaBridge::TakeException(JNIEnv* env) {
    jthrowable error = env->ExceptionOccurred();
    if (!error) return std::nullopt;
    env->ExceptionClear();
    jclass type = env->GetObjectClass(error);
    auto text =
        static_cast<jstring>(env->CallObjectMethod(error, env->GetMethodID(type, "toString", "()Ljava/lang/String;")));
    // A toString that throws in turn tells nothing more.
    std::string message =
        env->ExceptionCheck() ? (env->ExceptionClear(), std::string("a Java exception")) : ToUtf8(env, text);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(error);
    return message;
}

}  // namespace host
