// A native call with two arguments, Upload(json, type), through the adapter
// and its JNI back end, against the same CallVoidMethod made by hand with
// its method looked up and its arguments made beforehand.
#include "Ratio.h"

#include <jni.h>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "native/JavaBridge.h"
#include "native/SDKAdapter.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host::bench {
namespace {

const std::string kJson = R"({"event":"level","value":12})";

JNIEnv* Vm() {
    static JNIEnv* env = [] {
        std::string classPath = "-Djava.class.path=" HOST_BENCH_CLASSES;
        JavaVMOption options[] = {{classPath.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{JNI_VERSION_1_8, 2, options, JNI_FALSE};
        JavaVM* vm = nullptr;
        void* made = nullptr;
        if (JNI_CreateJavaVM(&vm, &made, &args) != JNI_OK) throw std::runtime_error("the Java VM does not start");
        return static_cast<JNIEnv*>(made);
    }();
    return env;
}

jobject NewActivity(JNIEnv* env) {
    jclass type = env->FindClass("BenchActivity");
    return env->NewObject(type, env->GetMethodID(type, "<init>", "()V"));
}

void AdapterCall(benchmark::State& state) {
    JNIEnv* env = Vm();
    JavaBridge::Attach(env, NewActivity(env));
    platform::Engine engine;
    auto* adapter = engine.CreateObject(SDKAdapter::GO_NAME).AddComponent<SDKAdapter>();
    for (auto _ : state) adapter->Upload(kJson, 7);
    JavaBridge::Detach();
}

void RawCall(benchmark::State& state) {
    JNIEnv* env = Vm();
    jobject activity = NewActivity(env);
    jmethodID upload = env->GetMethodID(env->GetObjectClass(activity), "upload", "(Ljava/lang/String;I)V");
    jstring json = env->NewStringUTF(kJson.c_str());
    for (auto _ : state) env->CallVoidMethod(activity, upload, json, jint{7});
}

// The same with the string made in each call, as any caller holding text must.
void RawCallWithString(benchmark::State& state) {
    JNIEnv* env = Vm();
    jobject activity = NewActivity(env);
    jmethodID upload = env->GetMethodID(env->GetObjectClass(activity), "upload", "(Ljava/lang/String;I)V");
    for (auto _ : state) {
        jstring json = env->NewStringUTF(kJson.c_str());
        env->CallVoidMethod(activity, upload, json, jint{7});
        env->DeleteLocalRef(json);
    }
}

BENCHMARK(AdapterCall)->Name("SDKAdapter.Upload/JNI")->UseRealTime();
BENCHMARK(RawCall)->Name("CallVoidMethod/prepared")->UseRealTime();
BENCHMARK(RawCallWithString)->Name("CallVoidMethod/NewStringUTF")->UseRealTime();
const bool compared = Ratio::Compare("SDKAdapter.Upload/JNI", "CallVoidMethod/prepared");
const bool comparedWithString = Ratio::Compare("SDKAdapter.Upload/JNI", "CallVoidMethod/NewStringUTF");

}  // namespace
}  // namespace host::bench
