// The adapter on the default back end, as the desktop runs it: the scripts'
// calls, the relay of native messages, packaged files, the clipboard, the
// device identifiers and the web requests.
#include "native/SDKAdapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/AppConst.h"
#include "native/DefaultPlugins.h"
#include "native/NativeMessageQueue.h"
#include "platform/base/Files.h"
#include "platform/scene/SceneObject.h"
#include "support/ScriptHostFixture.h"
#include "support/TestHttpServer.h"

namespace host {
namespace {

using testing::Contains;
using testing::HasSubstr;

class SDKAdapterTest : public test::ScriptHostFixture {
protected:
    void SetUp() override {
        ScriptHostFixture::SetUp();
        StartScripts({{"main.lua", R"(
            received = {}
            sdk_mgr = {}
            function sdk_mgr.message(kind, value)
                received[#received + 1] = kind .. '=' .. value .. '#' .. #value
            end
        )"}});
        adapter = SDKAdapter::GetInstance();
    }

    std::string Received() { return Global("table.concat(received, ' ')"); }

    // Runs frames until done() holds, for at most five seconds of real time.
    void RunUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(done());
    }

    SDKAdapter* adapter = nullptr;
};

TEST_F(SDKAdapterTest, TheAdapterIsOneObjectThatSurvivesSceneLoads) {
    EXPECT_EQ(SDKAdapter::GetInstance(), adapter);
    EXPECT_EQ(Roots(SDKAdapter::GO_NAME).size(), 1u);
    engine->LoadScene(platform::Scene{}, platform::LoadSceneMode::Single, [] {});
    RunFrames(1);
    EXPECT_EQ(SDKAdapter::GetInstance(), adapter);
    EXPECT_EQ(Roots(SDKAdapter::GO_NAME).size(), 1u);
}

TEST_F(SDKAdapterTest, MessagesAreSplitAtTheFirstTwoBars) {
    const struct {
        std::string message, received;
    } cases[] = {
        {"login|ok", "login=ok#2"},
        {"pay|42|extra|more", "pay=42#2"},
        {"logout|", "logout=#0"},
        {"|alone", "=alone#5"},
        {"nobar", "nobar=#0"},  // no bar: the kind with an empty value
        {"", "=#0"},
    };
    for (const auto& c : cases) {
        lua->luaState->DoString("received = {}", "=reset");
        adapter->OnMessage(c.message);
        EXPECT_EQ(Received(), c.received) << c.message;
        EXPECT_TRUE(log->Contains("SDK Message: " + c.message));
    }
}

TEST_F(SDKAdapterTest, QueuedMessagesReachTheScriptsAtTheNextFrameInOrder) {
    NativeMessageQueue::Post({"SDKAdapter", "OnMessage", "a|1"});
    std::thread([] {
        NativeMessageQueue::Post({"SDKAdapter", "OnMessage", "b|2"});
        NativeMessageQueue::Post({"SDKAdapter", "OnMessage", "c|" + std::string(1 << 20, 'x')});
        NativeMessageQueue::Post({"Nobody", "OnMessage", "lost|1"});
        NativeMessageQueue::Post({"SDKAdapter", "OnSomething", "lost|2"});
    }).join();
    EXPECT_EQ(Received(), "") << "nothing before the frame";
    RunFrames(1);
    EXPECT_EQ(Received(), "a=1#1 b=2#1 c=" + std::string(1 << 20, 'x') + "#1048576");
    EXPECT_TRUE(log->Contains("A native message for Nobody.OnMessage found no receiver"));
    EXPECT_TRUE(log->Contains("A native message for SDKAdapter.OnSomething found no receiver"));
}

TEST_F(SDKAdapterTest, MessagesPostedWhileFramesRunAllArriveInOrder) {
    std::thread poster([] {
        for (int i = 0; i < 2000; ++i) NativeMessageQueue::Post({"SDKAdapter", "OnMessage", "n|" + std::to_string(i)});
    });
    RunUntil([&] { return Global("#received") == "2000"; });
    poster.join();
    lua->luaState->DoString(R"(
        ordered = true
        for i, entry in ipairs(received) do ordered = ordered and entry == 'n=' .. (i - 1) .. '#' .. #tostring(i - 1) end
    )",
                            "=check");
    EXPECT_EQ(Global("ordered"), "true");
}

TEST_F(SDKAdapterTest, AScriptErrorInAMessageIsLoggedAndTheNextMessagesStillArrive) {
    lua->luaState->DoString(R"(
        local keep = sdk_mgr.message
        function sdk_mgr.message(kind, value)
            if kind == 'bad' then error('handler broke') end
            keep(kind, value)
        end
    )",
                            "=test");
    for (const char* message : {"bad|1", "good|2"}) NativeMessageQueue::Post({"SDKAdapter", "OnMessage", message});
    RunFrames(1);
    EXPECT_EQ(Received(), "good=2#1");
    EXPECT_THAT(log->Texts(), Contains(HasSubstr("handler broke")));
}

TEST_F(SDKAdapterTest, AMessageWithoutTheScriptFunctionIsDroppedAfterTheMissLog) {
    lua->luaState->DoString("sdk_mgr = nil", "=test");
    adapter->OnMessage("login|ok");
    EXPECT_TRUE(log->Contains("Lua function sdk_mgr.message not exists"));
}

TEST_F(SDKAdapterTest, AFloodIsBoundedAndTheDropsAreLogged) {
    AppConst::IsLogger = false;  // sixty-odd mebibytes of "SDK Message" lines tell nothing
    const std::string mebibyte(1 << 20, 'x');
    std::size_t posted = 0;
    while (NativeMessageQueue::Post({"SDKAdapter", "OnMessage", "f|" + mebibyte})) ++posted;
    EXPECT_LT(posted, NativeMessageQueue::kMaxPendingBytes >> 20);
    RunFrames(1);
    EXPECT_EQ(Global("#received"), std::to_string(posted));
    EXPECT_THAT(log->Texts(), Contains(HasSubstr("1 native messages were dropped")));
    EXPECT_TRUE(NativeMessageQueue::Post({"SDKAdapter", "OnMessage", "after|1"})) << "room again once delivered";
    RunFrames(1);
}

TEST_F(SDKAdapterTest, TheDefaultBackEndAnswersItsFourMethodsAndIgnoresTheRest) {
    adapter->Login(1);
    adapter->Logout();
    adapter->Upload("{}", 2);
    adapter->PlayAD(1, "key");
    adapter->SetTDReward("gold", 5);
    adapter->ShowHelp();
    EXPECT_FALSE(log->Contains("Call Native Failed"));
    adapter->CopyText("copied \xE2\x9C\x93");
    EXPECT_EQ(DefaultPlugins::ClipboardText(), "copied \xE2\x9C\x93") << "kept in the process without a display";
}

TEST_F(SDKAdapterTest, DeviceIdentifiersAreRandomButStablePerDataDirectory) {
    const auto id = adapter->GetDeviceID();
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 32u);
    EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos) << *id;
    EXPECT_EQ(platform::ReadWholeFile(dataDir / "device-id.txt"), *id);
    EXPECT_EQ(adapter->GetMacAddress(), "02:" + id->substr(0, 2) + ":" + id->substr(2, 2) + ":" + id->substr(4, 2) +
                                            ":" + id->substr(6, 2) + ":" + id->substr(8, 2));
    DefaultPlugins again(nullptr);
    again.Initialize();
    EXPECT_EQ(again.Call<std::string>("getDeviceID", {}), id) << "the same data directory";

    test::TempDir other;
    SetFacts([&](platform::DeviceFacts& facts) { facts.persistentDataPath = other.path(); });
    EXPECT_NE(again.Call<std::string>("getDeviceID", {}), id);
    platform::ReadWholeFile(std::filesystem::path(other.path()) / "device-id.txt");
}

TEST_F(SDKAdapterTest, PackagedFilesByFullAndRelativePath) {
    const std::string expected = platform::ReadWholeFile(HOST_SOURCE_DIR "/examples/demo/package/scenes.json");
    EXPECT_EQ(adapter->LoadAsset(HOST_SOURCE_DIR "/examples/demo/package/scenes.json"), expected);
    EXPECT_EQ(adapter->LoadAsset("scenes.json"), expected);
    EXPECT_EQ(adapter->LoadAssetText("scenes.json"), expected);
    EXPECT_EQ(adapter->LoadAsset("missing.txt"), std::nullopt);
    EXPECT_EQ(adapter->LoadAssetText("missing.txt"), "");
    EXPECT_EQ(adapter->LoadAsset("/nowhere/missing.txt"), std::nullopt);
    EXPECT_EQ(adapter->LoadAsset("../../README.md"), std::nullopt) << "relative paths stay in the package";
    EXPECT_THAT(log->Texts(), Contains(HasSubstr("Call Native Failed: loadAsset\n")));
}

TEST_F(SDKAdapterTest, LoadAssetTextReplacesMalformedUtf8) {
    const std::string path = temp->Write("odd.txt", "ok \xFF\xC0 end");
    EXPECT_EQ(adapter->LoadAssetText(path), "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
}

// Requests to a server on 127.0.0.1 that answers every path with its file.
class SDKAdapterWebTest : public SDKAdapterTest {
protected:
    void SetUp() override {
        SDKAdapterTest::SetUp();
        site.Write("echo", "answer");
        server = std::make_unique<test::TestHttpServer>(site.path());
        lua->luaState->DoString(R"(
            results = {}
            function note(ok, body) results[#results + 1] = tostring(ok) .. ':' .. body end
        )",
                                "=test");
    }

    std::string Results() { return Global("table.concat(results, ' ')"); }

    test::TempDir site;
    std::unique_ptr<test::TestHttpServer> server;
};

TEST_F(SDKAdapterWebTest, AFormPostSendsTheFieldsAndGivesTheBodyToTheCallback) {
    lua->luaState->DoString("SDKAdapter.GetInstance():WebRequest('" + server->Url("/echo") +
                                "', {name = 'a b&c', level = 3, vip = true, rate = 0.5}, note)",
                            "=test");
    RunUntil([&] { return !Results().empty(); });
    EXPECT_EQ(Results(), "true:answer");
    const auto requests = server->RequestsFor("/echo");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "level=3&name=a%20b%26c&rate=0.5&vip=true");
    EXPECT_TRUE(log->Contains("Web Request Result: answer"));
}

TEST_F(SDKAdapterWebTest, AnEmptyFormPostsAnEmptyBody) {
    lua->luaState->DoString("SDKAdapter.GetInstance():WebRequest('" + server->Url("/echo") + "', {}, note)", "=test");
    RunUntil([&] { return !Results().empty(); });
    const auto requests = server->RequestsFor("/echo");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(SDKAdapterWebTest, AFailedPostGivesTheErrorToTheCallbackOnce) {
    lua->luaState->DoString("SDKAdapter.GetInstance():WebRequest('" + server->Url("/missing") + "', {a = 1}, note)",
                            "=test");
    RunUntil([&] { return !Results().empty(); });
    RunFrames(2);
    EXPECT_EQ(Results(), "false:HTTP error 404");
    EXPECT_TRUE(log->Contains("Web Request Failed: HTTP error 404"));
    EXPECT_EQ(server->RequestsFor("/missing").size(), 1u) << "no retry";
}

TEST_F(SDKAdapterWebTest, AFormOfOtherValuesIsAScriptError) {
    EXPECT_THROW(
        lua->luaState->DoString("SDKAdapter.GetInstance():WebRequest('http://127.0.0.1:1/', {a = {}}, note)", "=test"),
        std::exception);
    EXPECT_THROW(lua->luaState->DoString(
                     "SDKAdapter.GetInstance():WebRequest('http://127.0.0.1:1/', {[1] = 'x'}, note)", "=test"),
                 std::exception);
}

TEST_F(SDKAdapterWebTest, AReportPostsTheRawDataAndOnlyLogs) {
    adapter->Report(server->Url("/echo"), "{\"score\":1}");
    adapter->Report(server->Url("/missing"), "lost");
    RunUntil([&] {
        return log->Contains("Web Request Failed: HTTP error 404") && log->Contains("Web Request Result: answer");
    });
    const auto requests = server->RequestsFor("/echo");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].contentType, "application/octet-stream");
    EXPECT_EQ(requests[0].body, "{\"score\":1}");
    EXPECT_TRUE(log->Contains("Request Report: " + server->Url("/echo") + " \ndata:{\"score\":1}"));
}

}  // namespace
}  // namespace host
