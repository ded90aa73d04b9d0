// The network manager against a real peer on 127.0.0.1, as scripts see it:
// the events reach the "Network" functions of a running script host.
#include "net/NetworkManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "net/TimerManager.h"
#include "support/ScriptHostFixture.h"
#include "support/TcpPeer.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using test::Hex;
using testing::HasSubstr;

// Events as the script notes them: "connected", "message:<hex>" (payloads
// of up to 64 bytes; all are counted in `messages`), "exception",
// "disconnected", "failed".
constexpr const char* kRecorder = R"(
    events, messages = {}, 0
    local function note(e) events[#events + 1] = e end
    local function hex(s) return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end)) end
    Network = {
        OnConnected = function() note("connected") end,
        OnMessage = function(bytes)
            messages = messages + 1
            if #bytes <= 64 then note("message:" .. hex(bytes)) end
        end,
        OnException = function() note("exception") end,
        OnDisconnected = function() note("disconnected") end,
        OnConnectFailed = function() note("failed") end,
    }
    function Use(manager) net = manager end
    function Send(bytes)
        local buffer = ByteBuffer.New()
        buffer:WriteBuffer(bytes)
        net:SendMessage(buffer)
        return buffer
    end
)";

class NetworkManagerTest : public test::ScriptHostFixture {
protected:
    void SetUp() override {
        ScriptHostFixture::SetUp();
        Facade().AddManager<TimerManager>();
        network = Facade().AddManager<NetworkManager>();
        StartScripts({{"main.lua", kRecorder}});
        lua->GetFunction("Use").Call(network);
    }

    void Run(const std::string& chunk) { lua->luaState->DoString(chunk, "=test"); }
    std::string Events() { return Global("table.concat(events, ' ')"); }

    // Runs short frames until done() holds, for up to 5 s of real time.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            engine->RunFrame(0.001);
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    // Runs short frames for a while of real time: long enough for bytes sent
    // to arrive and be delivered.
    void Pump(std::chrono::milliseconds time = 50ms) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            engine->RunFrame(0.001);
            std::this_thread::sleep_for(1ms);
        }
    }
    // Runs seconds of game time in frames of a quarter second, each giving
    // the socket thread a moment.
    void RunSeconds(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            engine->RunFrame(kFrame);
            std::this_thread::sleep_for(1ms);
        }
    }
    bool EventsAre(const std::string& expected) {
        return PumpUntil([&] { return Events() == expected; });
    }

    void Connect(int port, const std::string& host = "127.0.0.1") {
        Run("net:Connect('" + host + "', " + std::to_string(port) + ")");
    }
    void Connected() {
        Run("events = {}");
        Connect(peer.Port());
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(EventsAre("connected")) << Events();
        Run("events = {}");
    }

    NetworkManager* network = nullptr;
    test::TcpPeer peer;
};

TEST_F(NetworkManagerTest, SendingPutsTheLengthAndThePayloadOnTheWire) {
    Connected();
    Run("sent = Send('\\1\\2\\3\\4\\5')");
    EXPECT_EQ(peer.Receive(7), Hex("00 05 01 02 03 04 05"));
    // The buffer is closed once sent.
    EXPECT_THROW(Run("sent:WriteByte(1)"), std::exception);
    // Messages go out whole and in order.
    Run("for i = 1, 100 do Send(string.char(i, i)) end");
    std::string expected;
    for (int i = 1; i <= 100; ++i) expected += std::string{'\0', '\2', static_cast<char>(i), static_cast<char>(i)};
    EXPECT_EQ(peer.Receive(expected.size()), expected);
    // A close lets what was sent before it go out first.
    Run("Send(string.rep('z', 50000)) net:Disconnect()");
    EXPECT_EQ(peer.Receive(50002), Hex("c3 50") + std::string(50000, 'z'));
    EXPECT_EQ(peer.Receive(1), "") << "then the connection ends";
}

// Each case sends its pieces as reads of their own and says what the
// script has seen after each.
TEST_F(NetworkManagerTest, MessagesAreCutFromTheStreamWhateverTheReads) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> steps;  // bytes sent, events seen after them
    } cases[] = {
        {"two messages in one read", {{"00 01 aa 00 02 bb cc", "message:aa message:bbcc"}}},
        {"a message over three reads", {{"00", ""}, {"04 01 02", ""}, {"03 04", "message:01020304"}}},
        {"the length alone", {{"00 03", ""}, {"61 62 63", "message:616263"}}},
        {"an empty payload waits for a byte after it",
         {{"00 00", ""}, {"00", "message:"}, {"01 41", "message: message:41"}}},
        {"a message and the start of the next", {{"00 01 07 00", "message:07"}, {"01 08", "message:07 message:08"}}},
    };
    for (const auto& c : cases) {
        Connected();
        for (const auto& [bytes, seen] : c.steps) {
            ASSERT_TRUE(peer.Send(Hex(bytes)));
            if (seen.empty()) {
                Pump();
                EXPECT_EQ(Events(), "") << c.name << ", after " << bytes;
            } else {
                EXPECT_TRUE(EventsAre(seen)) << c.name << ", after " << bytes << ": " << Events();
            }
        }
        Run("net:Disconnect()");
        ASSERT_TRUE(EventsAre(Events().empty() ? "exception" : Events() + " exception")) << Events();
    }
}

TEST_F(NetworkManagerTest, MessagesOfOneReadArriveInTheSameFrame) {
    Connected();
    std::string bytes;
    for (int i = 0; i < 50; ++i) bytes += Hex("00 01") + static_cast<char>(i);
    ASSERT_TRUE(peer.Send(bytes));
    ASSERT_TRUE(PumpUntil([&] { return Global("messages") != "0"; }));
    EXPECT_EQ(Global("messages"), "50");
}

TEST_F(NetworkManagerTest, APeerThatClosesIsADisconnection) {
    network->Initialize();
    Connected();
    EXPECT_TRUE(network->IsConnected());
    peer.Close();
    EXPECT_TRUE(EventsAre("disconnected")) << Events();
    EXPECT_FALSE(network->IsConnected());
    // The connect timeout saw the connection and is gone.
    RunSeconds(10);
    EXPECT_EQ(Events(), "disconnected");
}

TEST_F(NetworkManagerTest, ALocalCloseIsReportedByThePendingRead) {
    Connected();
    Run("net:Disconnect()");
    EXPECT_FALSE(network->IsConnected());
    EXPECT_TRUE(EventsAre("exception")) << Events();
    // A new connection after it works as the first did.
    Connected();
    ASSERT_TRUE(peer.Send(Hex("00 01 2a 00")));
    EXPECT_TRUE(EventsAre("message:2a")) << Events();
}

TEST_F(NetworkManagerTest, SendingWhileNotConnectedDropsTheMessage) {
    Run("Send('hello')");
    EXPECT_TRUE(log->Contains("client.connected----->>false"));
    Pump();
    EXPECT_EQ(Events(), "");
}

// Before the start-up command initialises the manager, as from a script's
// main, a connect times out all the same.
TEST_F(NetworkManagerTest, AConnectThatGetsNoAnswerFailsAfterEightTicks) {
    test::TcpPeer::Silent silent;
    Connect(silent.Port());
    RunSeconds(7.5);
    EXPECT_EQ(Events(), "");
    EXPECT_FALSE(log->Contains("connect failed: TIMEOUT!"));
    RunSeconds(2);
    EXPECT_EQ(Events(), "failed");
    EXPECT_TRUE(log->Contains("connect failed: TIMEOUT!"));
    RunSeconds(3);
    EXPECT_EQ(Events(), "failed") << "once";
}

TEST_F(NetworkManagerTest, AHostWithoutAddressIsLoggedAndNothingElse) {
    network->Initialize();
    Connect(peer.Port(), "nohost.invalid");
    ASSERT_TRUE(PumpUntil([&] { return log->Contains("host invalid"); }));
    RunSeconds(10);
    EXPECT_EQ(Events(), "");
    EXPECT_FALSE(log->Contains("TIMEOUT"));
}

TEST_F(NetworkManagerTest, APortOutOfRangeFailsAtOnce) {
    Connect(70000);
    EXPECT_TRUE(log->Contains("connect failed: port 70000 is out of range"));
    EXPECT_TRUE(EventsAre("failed")) << Events();
}

// Peers that misbehave get the Part's events, and nothing keeps growing.
TEST_F(NetworkManagerTest, ALengthWithNothingBehindItWaitsForTheRest) {
    Connected();
    ASSERT_TRUE(peer.Send(Hex("ff ff")));
    RunSeconds(10);
    EXPECT_EQ(Events(), "");
    EXPECT_TRUE(network->IsConnected());
    peer.Close();
    EXPECT_TRUE(EventsAre("disconnected")) << Events();
}

TEST_F(NetworkManagerTest, APeerThatStallsMidMessageIsWaitedFor) {
    Connected();
    ASSERT_TRUE(peer.Send(Hex("00 06 01 02 03")));
    RunSeconds(10);
    EXPECT_EQ(Events(), "");
    ASSERT_TRUE(peer.Send(Hex("04 05 06")));
    EXPECT_TRUE(EventsAre("message:010203040506")) << Events();
}

TEST_F(NetworkManagerTest, APeerThatClosesMidMessageIsADisconnection) {
    Connected();
    ASSERT_TRUE(peer.Send(Hex("00 10 ab cd")));
    Pump();
    peer.Close();
    EXPECT_TRUE(EventsAre("disconnected")) << Events();
    EXPECT_EQ(Global("messages"), "0");
}

TEST_F(NetworkManagerTest, APeerSendingGarbageForeverIsHeldBackByTheFrames) {
    Connected();
    std::mt19937 random(17);
    std::string garbage(1 << 16, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    // Without frames nobody takes the messages: once the queue is full the
    // reads wait, and the peer fills no more than the sockets' buffers.
    std::size_t sent = 0;
    for (const auto end = std::chrono::steady_clock::now() + 1s; std::chrono::steady_clock::now() < end;) {
        const std::size_t now = peer.SendSome(garbage);
        if (now == 0) std::this_thread::sleep_for(1ms);
        sent += now;
    }
    EXPECT_LT(sent, std::size_t{64} << 20);
    // The frames take what came, and the peer can go on.
    Pump(200ms);
    const std::string taken = Global("messages");
    EXPECT_NE(taken, "0");
    const auto more = peer.SendSome(garbage);
    EXPECT_GT(more, 0u);
    Pump(200ms);
    EXPECT_TRUE(network->IsConnected());
    peer.Close();
    EXPECT_TRUE(PumpUntil([&] { return Events().ends_with("disconnected"); })) << Events();
}

TEST_F(NetworkManagerTest, AMissingScriptFunctionIsSkipped) {
    Run("Network.OnConnected = nil");
    Connect(peer.Port());
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(PumpUntil([&] { return network->IsConnected(); }));
    ASSERT_TRUE(peer.Send(Hex("00 01 09 00")));
    EXPECT_TRUE(EventsAre("message:09")) << Events();
}

TEST_F(NetworkManagerTest, EventsStillQueuedWhenTheManagerGoesAreDropped) {
    Connected();
    ASSERT_TRUE(peer.Send(Hex("00 01 09 00")));
    std::this_thread::sleep_for(50ms);  // queued, not delivered: no frame ran
    network->SetEnabled(false);
    engine->Destroy(*network);
    engine->RunFrame(kFrame);
    // A manager made afterwards has nothing to deliver.
    Facade().AddManager<NetworkManager>();
    RunFrames(2);
    EXPECT_TRUE(log->Contains("NetworkManager was destroy"));
    EXPECT_EQ(Events(), "");
}

// Scripts make and read buffers themselves; misuse is a script error.
TEST_F(NetworkManagerTest, ScriptsReadAndWriteBuffers) {
    Run(R"(
        local w = ByteBuffer.New()
        w:WriteInt(-3) w:WriteShort(258) w:WriteString("hi") w:WriteDouble(0.25) w:WriteByte(9)
        local r = ByteBuffer.New(w:ToBytes())
        read = table.concat({r:ReadInt(), r:ReadShort(), r:ReadString(), r:ReadDouble(), r:ReadByte()}, ",")
        w:Close()
        ok, closed = pcall(function() return w:ToBytes() end)
        ok2, past = pcall(function() return r:ReadInt() end)
        fromNil = #ByteBuffer.New(nil):ToBytes()
    )");
    EXPECT_EQ(Global("read"), "-3,258,hi,0.25,9");
    EXPECT_EQ(Global("ok"), "false");
    EXPECT_THAT(Global("closed"), HasSubstr("the buffer is closed"));
    EXPECT_THAT(Global("past"), HasSubstr("reading 4 bytes with 0 left"));
    EXPECT_EQ(Global("fromNil"), "0");
    EXPECT_EQ(Global("Protocal.Message"), "104");
}

}  // namespace
}  // namespace host
