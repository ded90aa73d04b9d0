#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace host::test {

// The process's Java VM, started on first use with the Java stand-ins of
// tests/native/java on its class path, on the calling (main) thread. A VM
// cannot start twice in one process, so it stays until the process ends.
JNIEnv* TestJavaVm();

// Local references of the main thread, which never returns to Java: tests
// make few.
jclass JavaClass(const char* name);
jstring JavaText(std::string_view text);
jobject NewJavaObject(const char* className);
// Fails the test with the pending Java exception, clearing it.
void ExpectNoJavaException();

// A static method of a stand-in class that gives nothing.
template <class... A>
void CallStatic(const char* className, const char* method, const char* signature, A... args) {
    JNIEnv* env = TestJavaVm();
    jclass type = JavaClass(className);
    env->CallStaticVoidMethod(type, env->GetStaticMethodID(type, method, signature), args...);
    ExpectNoJavaException();
    env->DeleteLocalRef(type);
}

// The stand-ins' calls since the last take, one a line (Recorder.take).
std::string TakeJavaCalls();

}  // namespace host::test
