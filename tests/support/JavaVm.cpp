#include "support/JavaVm.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "native/JavaBridge.h"

// The Java VM keeps what it allocates until the process ends, and the leak
// checker of the sanitized build would report it all.
extern "C" const char* __lsan_default_suppressions() { return "leak:/usr/lib/jvm/\n"; }

namespace host::test {

JNIEnv* TestJavaVm() {
    static JNIEnv* env = [] {
        std::string classPath = "-Djava.class.path=" HOST_TEST_CLASSES;
        // The VM leaves the process's signals to it (-Xrs) and stays small.
        JavaVMOption options[] = {{classPath.data(), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr},
                                  {const_cast<char*>("-Xmx128m"), nullptr},
                                  {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
                                  {const_cast<char*>("-XX:-UsePerfData"), nullptr},
                                  {const_cast<char*>("-XX:ErrorFile=/tmp/gamehost-tests-hs_err_%p.log"), nullptr}};
        JavaVMInitArgs args{JNI_VERSION_1_8, static_cast<jint>(std::size(options)), options, JNI_FALSE};
        JavaVM* vm = nullptr;
        void* made = nullptr;
        if (JNI_CreateJavaVM(&vm, &made, &args) != JNI_OK) throw std::runtime_error("the Java VM does not start");
        return static_cast<JNIEnv*>(made);
    }();
    return env;
}

jclass JavaClass(const char* name) {
    jclass type = TestJavaVm()->FindClass(name);
    ExpectNoJavaException();
    return type;
}

jstring JavaText(std::string_view text) { return JavaBridge::ToJava(TestJavaVm(), text); }

jobject NewJavaObject(const char* className) {
    JNIEnv* env = TestJavaVm();
    jclass type = JavaClass(className);
    jobject object = env->NewObject(type, env->GetMethodID(type, "<init>", "()V"));
    ExpectNoJavaException();
    env->DeleteLocalRef(type);
    return object;
}

void ExpectNoJavaException() {
    if (const auto error = JavaBridge::TakeException(TestJavaVm())) ADD_FAILURE() << "Java threw " << *error;
}

std::string TakeJavaCalls() {
    JNIEnv* env = TestJavaVm();
    jclass type = JavaClass("Recorder");
    auto text = static_cast<jstring>(
        env->CallStaticObjectMethod(type, env->GetStaticMethodID(type, "take", "()Ljava/lang/String;")));
    ExpectNoJavaException();
    std::string calls = JavaBridge::ToUtf8(env, text);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(type);
    return calls;
}

}  // namespace host::test
