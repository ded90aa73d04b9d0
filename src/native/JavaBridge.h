#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The process's Java side, as the launcher hands it over: the Java VM and
// the activity that receives native calls. Attaching also registers the
// native method by which Java code of any thread sends messages to the host,
//   gamehost.NativeBridge: static native void sendMessage(String object, String method, String message)
// which queues them for the frame loop (NativeMessageQueue). The JNI code
// works through the interface tables alone: nothing links a Java VM.
class JavaBridge {
public:
    static constexpr const char* BRIDGE_CLASS = "gamehost/NativeBridge";

    // Called from a thread attached to the VM, before the adapter is made.
    // False, logged, when NativeBridge or its native method is missing.
    static bool Attach(JNIEnv* env, jobject activity);
    // Drops the activity: the adapters made afterwards use no Java side.
    static void Detach();
    static bool Attached() { return Activity() != nullptr; }
    // A global reference, or none.
    static jobject Activity();
    // The calling thread's interface, attaching the thread on first use.
    static JNIEnv* Env();

    // A Java string as UTF-8, read as UTF-16 so that a lone surrogate
    // becomes U+FFFD instead of modified UTF-8; null gives the empty string.
    static std::string ToUtf8(JNIEnv* env, jstring text);
    // UTF-8 text, malformed or not, as a new local reference.
    static jstring ToJava(JNIEnv* env, std::string_view text);
    // The pending Java exception, cleared, as its toString(); none without one.
    static std::optional<std::string> TakeException(JNIEnv* env);
};

}  // namespace host
