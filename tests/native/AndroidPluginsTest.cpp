// The JNI back end against a real Java VM: the stand-in activity records
// each call with its arguments as Java saw them.
#include "native/AndroidPlugins.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "native/JavaBridge.h"
#include "native/SDKAdapter.h"
#include "platform/base/Files.h"
#include "platform/scene/Input.h"
#include "support/JavaVm.h"
#include "support/ScriptHostFixture.h"

namespace host {
namespace {

using testing::Contains;
using testing::HasSubstr;

class AndroidPluginsTest : public test::ScriptHostFixture {
protected:
    void SetUp() override {
        ScriptHostFixture::SetUp();
        env = test::TestJavaVm();
        jobject activity = test::NewJavaObject("TestActivity");
        ASSERT_TRUE(JavaBridge::Attach(env, activity));
        env->DeleteLocalRef(activity);
        test::TakeJavaCalls();
        StartScripts({{"main.lua", R"(
            received = {}
            sdk_mgr = {message = function(kind, value) received[#received + 1] = kind .. '=' .. value end}
        )"}});
        adapter = SDKAdapter::GetInstance();
    }

    void TearDown() override {
        FailOn("");
        JavaBridge::Detach();
        ScriptHostFixture::TearDown();
    }

    void FailOn(const char* method) {
        test::CallStatic("Recorder", "failOn", "(Ljava/lang/String;)V", test::JavaText(method));
    }
    void SendFromJavaThread(const std::string& message) {
        test::CallStatic("Recorder", "sendFromThread", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                         test::JavaText("SDKAdapter"), test::JavaText("OnMessage"), test::JavaText(message));
    }
    std::string Received() { return Global("table.concat(received, ' ')"); }

    JNIEnv* env = nullptr;
    SDKAdapter* adapter = nullptr;
};

TEST_F(AndroidPluginsTest, InitializeTakesTheActivityAndCallsInitTDWithTheLanguage) {
    EXPECT_NE(dynamic_cast<AndroidPlugins*>(&adapter->Plugins()), nullptr);
    EXPECT_EQ(test::TakeJavaCalls(), "initTD(java.lang.String:English)");
}

TEST_F(AndroidPluginsTest, EachMethodReachesJavaByNameWithItsArgumentsAndTheirTypes) {
    test::TakeJavaCalls();
    const struct {
        std::function<void(SDKAdapter&)> call;
        std::string seen;
    } cases[] = {
        {[](SDKAdapter& a) { a.Login(3); }, "login(int:3)"},
        {[](SDKAdapter& a) { a.Logout(); }, "logout()"},
        {[](SDKAdapter& a) { a.Bind(-7); }, "bind(int:-7)"},
        {[](SDKAdapter& a) { a.Upload("{\"a\":1}", 2147483647); },
         "upload(java.lang.String:{\"a\":1}, int:2147483647)"},
        {[](SDKAdapter& a) { a.CopyText("\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80"); },
         "copyText(java.lang.String:\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80)"},
        {[](SDKAdapter& a) { a.ShowHelp(); }, "showHelp()"},
        {[](SDKAdapter& a) { a.PlayAD(1, "reward"); }, "playAD(int:1, java.lang.String:reward)"},
        {[](SDKAdapter& a) { a.SetTDEvent("e1"); }, "setTDEvent(java.lang.String:e1)"},
        {[](SDKAdapter& a) { a.SetTDAccount("u1"); }, "setTDAccount(java.lang.String:u1)"},
        {[](SDKAdapter& a) { a.SetTDServer("s1"); }, "setTDServer(java.lang.String:s1)"},
        {[](SDKAdapter& a) { a.SetTDName("n1"); }, "setTDName(java.lang.String:n1)"},
        // Declared Integer on the Java side: boxed.
        {[](SDKAdapter& a) { a.SetTDLevel(12); }, "setTDLevel(java.lang.Integer:12)"},
        {[](SDKAdapter& a) { a.SetTDReward("gold", 5); }, "setTDReward(java.lang.String:gold, java.lang.Integer:5)"},
        {[](SDKAdapter& a) { a.SetTDConsume("gem", -2147483647 - 1); },
         "setTDConsume(java.lang.String:gem, int:-2147483648)"},
        {[](SDKAdapter& a) { a.GetDeviceID(); }, "getDeviceID()"},
        {[](SDKAdapter& a) { a.CopyText(""); }, "copyText(java.lang.String:)"},
    };
    for (const auto& c : cases) {
        c.call(*adapter);
        EXPECT_EQ(test::TakeJavaCalls(), c.seen);
    }
    EXPECT_FALSE(log->Contains("Call Native Failed"));
}

TEST_F(AndroidPluginsTest, ScriptsReachTheSameMethods) {
    test::TakeJavaCalls();
    lua->luaState->DoString("local sdk = SDKAdapter.GetInstance(); sdk:Upload('{}', 9); sdk:SetTDReward('coin', 4)",
                            "=t");
    EXPECT_EQ(test::TakeJavaCalls(),
              "upload(java.lang.String:{}, int:9)\nsetTDReward(java.lang.String:coin, java.lang.Integer:4)");
    EXPECT_EQ(Global("SDKAdapter.GetInstance():GetDeviceID()"), "device-42");
}

TEST_F(AndroidPluginsTest, MalformedUtf8ArrivesInJavaWithReplacementCharacters) {
    test::TakeJavaCalls();
    adapter->CopyText(std::string("a\xFF\xC0z\0b", 6));
    EXPECT_EQ(test::TakeJavaCalls(), std::string("copyText(java.lang.String:a\xEF\xBF\xBD\xEF\xBF\xBDz") + '\0' + "b)");
}

TEST_F(AndroidPluginsTest, AJavaExceptionIsLoggedAndTheCallsGoOn) {
    FailOn("login");
    test::TakeJavaCalls();
    adapter->Login(1);
    EXPECT_TRUE(log->Contains("Call Native Failed: login\njava.lang.IllegalStateException: asked to fail in login"));
    EXPECT_FALSE(env->ExceptionCheck()) << "cleared";
    adapter->Logout();
    adapter->Login(2);
    EXPECT_EQ(test::TakeJavaCalls(), "login(int:1)\nlogout()\nlogin(int:2)");
}

TEST_F(AndroidPluginsTest, AMissingMethodIsLoggedAsAFailedCall) {
    adapter->Plugins().Call("noSuchMethod", {std::string("x"), 1});
    EXPECT_THAT(log->Texts(),
                Contains(HasSubstr("Call Native Failed: noSuchMethod\njava.lang.NoSuchMethodError: noSuchMethod")));
    adapter->Logout();
    EXPECT_EQ(test::TakeJavaCalls(), "initTD(java.lang.String:English)\nlogout()");
}

TEST_F(AndroidPluginsTest, AResultMethodGivesNoneWhenItFailsOrAnswersNull) {
    EXPECT_EQ(adapter->GetDeviceID(), "device-42");
    FailOn("getDeviceID");
    EXPECT_EQ(adapter->GetDeviceID(), std::nullopt);
    EXPECT_THAT(log->Texts(), Contains(HasSubstr("Call Native Failed: getDeviceID\n")));
    EXPECT_EQ(adapter->GetMacAddress(), std::nullopt) << "null";
}

TEST_F(AndroidPluginsTest, LoadAssetReadsThePackageByFullOrStreamingRelativePathWithoutJava) {
    test::TakeJavaCalls();
    const std::string expected = platform::ReadWholeFile(HOST_SOURCE_DIR "/examples/demo/package/scenes.json");
    EXPECT_EQ(AndroidPlugins::STREAM_PATH, HOST_SOURCE_DIR "/examples/demo/package/");
    EXPECT_EQ(adapter->LoadAsset(AndroidPlugins::STREAM_PATH + "scenes.json"), expected);
    EXPECT_EQ(adapter->LoadAsset("scenes.json"), expected);
    EXPECT_EQ(adapter->LoadAssetText("scenes.json"), expected);
    EXPECT_EQ(test::TakeJavaCalls(), "");
    EXPECT_EQ(adapter->LoadAsset(AndroidPlugins::STREAM_PATH + "missing.png"), std::nullopt);
    EXPECT_EQ(adapter->LoadAssetText("missing.png"), "");
    EXPECT_THAT(log->Texts(), Contains(HasSubstr("Call Native Failed: loadAsset\n")));
    EXPECT_EQ(adapter->LoadAsset("../../README.md"), std::nullopt) << "nothing outside the package";
}

TEST_F(AndroidPluginsTest, TheBackKeyCallsExitInEachFrameItGoesDown) {
    test::TakeJavaCalls();
    auto& input = platform::Input::Of(*engine);
    for (int frame = 0; frame < 2; ++frame) {
        input.Push(platform::KeyInput{platform::Key::Escape, true});
        input.Push(platform::KeyInput{platform::Key::Escape, false});
        input.Push(platform::KeyInput{platform::Key::Enter, true});
        RunFrames(1);
    }
    RunFrames(1);
    EXPECT_EQ(test::TakeJavaCalls(), "exit()\nexit()");
}

TEST_F(AndroidPluginsTest, MessagesFromAJavaThreadReachTheScriptsOnTheMainThread) {
    SendFromJavaThread("login|ok|ignored");
    SendFromJavaThread("bind|");
    EXPECT_EQ(Received(), "");
    RunFrames(1);
    EXPECT_EQ(Received(), "login=ok bind=");
}

TEST_F(AndroidPluginsTest, MessagesFromManyJavaThreadsAllArriveInEachThreadsOrder) {
    test::CallStatic("Recorder", "sendFromThreads", "(Ljava/lang/String;II)V", test::JavaText("SDKAdapter"), 4, 200);
    RunFrames(1);
    lua->luaState->DoString(R"(
        last, count, ordered = {}, 0, true
        for _, entry in ipairs(received) do
            local thread, n = entry:match('^kind=(%d+)%-(%d+)$')
            n = tonumber(n)
            if n ~= (last[thread] or -1) + 1 then ordered = false end
            last[thread], count = n, count + 1
        end
    )",
                            "=check");
    EXPECT_EQ(Global("count"), "800");
    EXPECT_EQ(Global("ordered"), "true");
}

TEST_F(AndroidPluginsTest, AMessageOfAMebibyteArrivesWhole) {
    SendFromJavaThread("big|" + std::string(1 << 20, 'y'));
    RunFrames(1);
    EXPECT_EQ(Global("#received[1]"), std::to_string(4 + (1 << 20)));
}

TEST_F(AndroidPluginsTest, LoneSurrogatesFromJavaBecomeReplacementCharacters) {
    test::CallStatic("Recorder", "sendLoneSurrogates", "(Ljava/lang/String;Ljava/lang/String;)V",
                     test::JavaText("SDKAdapter"), test::JavaText("OnMessage"));
    RunFrames(1);
    EXPECT_EQ(Received(), "k\xEF\xBF\xBD=v\xEF\xBF\xBDw");
}

}  // namespace
}  // namespace host
