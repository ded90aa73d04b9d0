// The web view: page messages and their handlers, the Android plugin driven
// through a real Java VM, and the system browser where there is no web view.
#include "native/UIWebView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "native/JavaBridge.h"
#include "native/NativeMessageQueue.h"
#include "native/SystemBrowser.h"
#include "platform/base/Files.h"
#include "platform/lua/LuaStack.h"
#include "platform/scene/SceneObject.h"
#include "support/JavaVm.h"
#include "support/ScriptHostFixture.h"

namespace host {
namespace {

using testing::Contains;
using testing::HasSubstr;

// Puts a web view at UIRoot/Popup/Page and gives scripts a global table, calls, in which handlers
// note what they receive. No Java VM is attached here, so Load goes to the system browser, which
// is replaced by a recording script.
class UIWebViewTest : public test::ScriptHostFixture {
protected:
    void SetUp() override {
        ScriptHostFixture::SetUp();
        StartScripts({{"main.lua", "calls = {}"}});
        auto& root = engine->CreateObject("UIRoot");
        auto& popup = engine->CreateObject("Popup", &root);
        page = &engine->CreateObject("Page", &popup);
        view = page->AddComponent<UIWebView>();
        // The opener records its arguments, one a line, instead of opening anything.
        opened = temp->path() + "/opened.txt";
        // "$@" in quotes keeps an argument with spaces or shell characters in one piece, and >>
        // lets several openers add to the same file instead of replacing each other's lines.
        const std::string opener = temp->Write(
            "opener.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + opened + "'\n");
        // The script is started as a program of its own, so it needs the execute permission.
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        SystemBrowser::SetOpener(opener);
    }

    void TearDown() override {
        // The opener is set through a static method and would outlast this fixture, so later tests
        // would otherwise start a script from a temporary folder.
        SystemBrowser::SetOpener("xdg-open");
        ScriptHostFixture::TearDown();
    }

    // Entries are joined with a space, so the expected texts in the tests show both the order of
    // the calls and their number.
    std::string Calls() { return Global("table.concat(calls, ' ')"); }
    // The component as the script global "view".
    void SetView() {
        lua_State* L = lua->luaState->L();
        // lua_setglobal pops the value that Push leaves on the stack, so the stack ends as it
        // began.
        platform::lua::Push(L, view);
        lua_setglobal(L, "view");
    }

    // What the opener was given, once it has run (or after a second).
    std::string Opened(std::size_t lines) {
        // The opener is a separate process, so its file may not exist yet or may be half written.
        // Counting line breaks rather than text makes sure the last line is complete. After five
        // seconds whatever has arrived is returned, and the caller's comparison fails.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::string text;
        while (std::chrono::steady_clock::now() < end) {
            text = std::filesystem::exists(opened) ? platform::ReadWholeFile(opened) : "";
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return text;
    }

    platform::SceneObject* page = nullptr;
    UIWebView* view = nullptr;
    std::string opened;
};

TEST_F(UIWebViewTest, TheFullNameIsTheHierarchyPath) {
    EXPECT_EQ(view->GetFullName(nullptr), "UIRoot/Popup/Page");
    EXPECT_EQ(view->GetFullName(page), "UIRoot/Popup/Page") << "the argument plays no part";
}

TEST_F(UIWebViewTest, PageMessagesGoToTheHandlerOfTheirName) {
    // Each registration gets a tag of its own, so calls shows which one ran. tostring turns a
    // missing parameter into "nil", which keeps it apart from an empty one.
    lua->luaState->DoString(R"(
        function handler(tag) return function(p) calls[#calls + 1] = tag .. ':' .. tostring(p) end end
    )",
                            "=t");
    SetView();
    lua->luaState->DoString(R"(
        view:RegistJS('N', handler('n'))
        view:RegistJS('N', handler('second'))
        view:RegistJS('M', handler('m'))
    )",
                            "=t");
    // A message is split at its first question mark: "N" gives nil, "N?" an empty text, and
    // "N?P?Q" the name N with the parameter "P?Q". A name without a handler is logged and adds
    // nothing to calls.
    for (const char* message : {"N", "N?P", "N?P?Q", "N?", "nobody?x", "M?1"}) view->OnJsCall(message);
    EXPECT_EQ(Calls(), "n:nil n:P n:P?Q n: m:1") << "the first registration stays";
    EXPECT_TRUE(log->Contains("ULiteWebView OnJsCall: nobody?x"));
    // The function passed here was never registered, yet N falls silent afterwards: handlers are
    // removed by name, whatever function is given.
    lua->luaState->DoString("view:UnregistJS('N', handler('other'))", "=t");
    view->OnJsCall("N?gone");
    EXPECT_EQ(Calls(), "n:nil n:P n:P?Q n: m:1");
}

TEST_F(UIWebViewTest, AFailingHandlerIsLoggedAndGoesNoFurther) {
    SetView();
    lua->luaState->DoString("view:RegistJS('boom', function(p) error('page handler broke') end)", "=t");
    // The error must stop inside OnJsCall. Two things are logged: the whole message in brackets,
    // and the script's own error text.
    EXPECT_NO_THROW(view->OnJsCall("boom?x"));
    EXPECT_TRUE(log->Contains("ULiteWebView\xEF\xBC\x9AWrong JS Msg [boom?x]"));
    EXPECT_THAT(log->Texts(), Contains(HasSubstr("page handler broke")));
}

TEST_F(UIWebViewTest, WithoutAWebViewLoadOpensHttpAddressesInTheBrowser) {
    // Without a web view these three calls have no effect; the exact list of two lines below would
    // show anything they had opened.
    view->Show();
    view->CallJS("f", "x");
    view->Close();
    view->Load("https://example.org/help?a=1&b=$(touch%20x);'q'|id");
    view->Load("HTTP://127.0.0.1:8000/notice");
    // Each address starts an opener of its own, so they may finish in either order.
    std::vector<std::string> lines;
    std::istringstream text(Opened(2));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    EXPECT_THAT(lines, testing::UnorderedElementsAre("https://example.org/help?a=1&b=$(touch%20x);'q'|id",
                                                     "HTTP://127.0.0.1:8000/notice"))
        << "one argument each, never read by a shell";
}

TEST_F(UIWebViewTest, TheBrowserIsRefusedEverythingButAnHttpAddress) {
    // Besides other schemes, the list has a leading dash that a program could take for an option,
    // an address without a host, a space, a line break and an empty text.
    for (const char* url : {"file:///etc/passwd", "-https://example.org", "--help", "javascript:alert(1)", "https://",
                            "http://a b", "https://example.org/\nsecond", "ftp://example.org/", ""}) {
        // Cleared for each address, so the refusal found below belongs to this one.
        log->Clear();
        view->Load(url);
        EXPECT_TRUE(log->Contains("The browser opens only http and https addresses; refused: " + std::string(url)))
            << url;
    }
    // That nothing was opened cannot be waited for, so an accepted address is sent last. An opener
    // started for a refused address would have left its text in the same file.
    view->Load("http://ok.example/");
    EXPECT_EQ(Opened(1), "http://ok.example/\n") << "nothing refused reached the opener";
}

TEST_F(UIWebViewTest, AMissingOpenerIsLogged) {
    SystemBrowser::SetOpener("no-such-opener-program");
    view->Load("https://example.org/");
    EXPECT_THAT(log->Texts(), Contains(HasSubstr("Cannot start no-such-opener-program to open https://example.org/")));
}

// The same component where the Android plugin is there.
class UIAndroidWebViewTest : public UIWebViewTest {
protected:
    void SetUp() override {
        UIWebViewTest::SetUp();
        JNIEnv* env = test::TestJavaVm();
        jobject activity = test::NewJavaObject("TestActivity");
        // Comes after the base SetUp, which creates the view. The local reference is deleted right
        // after, so the bridge has to keep a reference of its own. If this fails, GoogleTest does
        // not run the test body.
        ASSERT_TRUE(JavaBridge::Attach(env, activity));
        env->DeleteLocalRef(activity);
        // Drops what was recorded during the set-up, so tests can compare the whole record
        // exactly.
        test::TakeJavaCalls();
    }
    void TearDown() override {
        // Undone first, in the reverse order of SetUp. Left attached, the bridge would send the
        // browser tests to the plugin.
        JavaBridge::Detach();
        UIWebViewTest::TearDown();
    }

    void PageSends(const std::string& message) {
        test::CallStatic("ULiteWebView", "pageSends", "(Ljava/lang/String;)V", test::JavaText(message));
    }

    std::vector<std::string> closed;
};

TEST_F(UIAndroidWebViewTest, TheComponentDrivesThePluginByName) {
    view->Close();
    view->CallJS("f", "x");
    EXPECT_EQ(test::TakeJavaCalls(), "") << "nothing before the first Show or Load";
    // Four different values, so margins passed in the wrong order would show in the recorded show
    // call.
    view->top = 10;
    view->bottom = 20;
    view->left = -1;
    view->right = 0;
    view->Show();
    view->Load("file:///android_asset/help.html");
    view->CallJS("setScore", "{\"v\":1}");
    view->Close();
    // The second Show reuses the plugin: the record has one constructor and one registration of
    // the name, but two show calls.
    view->Show();
    EXPECT_EQ(test::TakeJavaCalls(),
              "new ULiteWebView()\n"
              "registCallBackGameObjectName(java.lang.String:UIRoot/Popup/Page)\n"
              "show(int:10, int:20, int:-1, int:0)\n"
              "loadUrl(java.lang.String:file:///android_asset/help.html)\n"
              "callJs(java.lang.String:setScore, java.lang.String:{\"v\":1})\n"
              "close()\n"
              "show(int:10, int:20, int:-1, int:0)");
    EXPECT_FALSE(std::filesystem::exists(opened)) << "the web view loads it, not the browser";
}

TEST_F(UIAndroidWebViewTest, PageMessagesFromThePluginsThreadReachTheHandlers) {
    view->RegistJS("close", [this](std::optional<std::string> p) { closed.push_back(p.value_or("<none>")); });
    view->Show();
    PageSends("close?now?please");
    PageSends("close");
    PageSends("unknown?1");
    // Messages are queued and not handled at once. The next frame delivers them in the order sent,
    // the parameter again being split off at the first question mark.
    EXPECT_TRUE(closed.empty());
    RunFrames(1);
    EXPECT_EQ(closed, (std::vector<std::string>{"now?please", "<none>"}));
    EXPECT_TRUE(log->Contains("ULiteWebView OnJsCall: unknown?1"));
}

TEST_F(UIAndroidWebViewTest, APageMessageAfterTheViewIsGoneIsLoggedAndDropped) {
    view->Show();
    engine->Destroy(*page);
    // Lets the destruction finish before the page sends. The plugin knows the view just by its
    // path, which is looked up on delivery, so a late message finds no object and is logged.
    RunFrames(1);
    PageSends("late?1");
    RunFrames(1);
    EXPECT_TRUE(log->Contains("A native message for UIRoot/Popup/Page.OnJsCall found no receiver"));
}

}  // namespace
}  // namespace host
