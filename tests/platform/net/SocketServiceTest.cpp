#include "platform/net/SocketService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/TcpPeer.h"

namespace host::platform {
namespace {

using namespace std::chrono_literals;

// Notes what the connection tells, from the socket thread.
class Notes final : public TcpConnection::Listener {
public:
    void OnResolveFailed(const std::string&) override { Note("unresolved "); }
    void OnConnectFailed(const std::string&) override { Note("failed "); }
    void OnConnected() override { Note("connected "); }
    bool OnReceived(const std::uint8_t*, std::size_t size) override {
        Note("read " + std::to_string(size) + " ");
        return true;
    }
    void OnReadEnded(bool closedByPeer) override { Note(closedByPeer ? "closed " : "ended "); }
    void OnWriteFailed(const std::string&) override { Note("write failed "); }

    std::string Text() const {
        const std::lock_guard lock(mMutex);
        return mText;
    }
    // Whether the notes come to be text within 5 s.
    bool Become(const std::string& text) const { return Until([&] { return Text() == text; }); }
    static bool Until(const std::function<bool()>& done) {
        for (const auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

private:
    void Note(const std::string& text) {
        const std::lock_guard lock(mMutex);
        mText += text;
    }
    mutable std::mutex mMutex;
    std::string mText;
};

class SocketServiceTest : public testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::shared_ptr<Notes> notes = std::make_shared<Notes>();
    test::TcpPeer peer;
};

TEST_F(SocketServiceTest, TheEngineIsBusyWhileAConnectIsUnderWay) {
    test::TcpPeer::Silent silent;
    auto connection = SocketService::Of(*engine).Open(notes);
    EXPECT_FALSE(engine->AwaitsOthers());
    connection->Connect("127.0.0.1", static_cast<std::uint16_t>(silent.Port()));
    EXPECT_TRUE(engine->AwaitsOthers());
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(engine->AwaitsOthers()) << "still no answer";
    connection->Close();
    EXPECT_TRUE(Notes::Until([&] { return !engine->AwaitsOthers(); }));
    EXPECT_EQ(notes->Text(), "") << "a connect given up reports nothing";
}

TEST_F(SocketServiceTest, AConnectThatEndsLetsTheEngineGoOn) {
    auto connection = SocketService::Of(*engine).Open(notes);
    connection->Connect("127.0.0.1", static_cast<std::uint16_t>(peer.Port()));
    ASSERT_TRUE(peer.Accept());
    EXPECT_TRUE(notes->Become("connected "));
    EXPECT_TRUE(Notes::Until([&] { return !engine->AwaitsOthers(); }));
    EXPECT_TRUE(connection->Connected());
    peer.Send("abc");
    EXPECT_TRUE(notes->Become("connected read 3 "));
    peer.Close();
    EXPECT_TRUE(notes->Become("connected read 3 closed "));
    EXPECT_FALSE(connection->Connected());
}

TEST_F(SocketServiceTest, AnAbandonedConnectionTellsNothingMore) {
    auto connection = SocketService::Of(*engine).Open(notes);
    connection->Connect("127.0.0.1", static_cast<std::uint16_t>(peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(notes->Become("connected "));
    connection->Abandon();
    peer.Send("late");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(notes->Text(), "connected ");
}

// A peer that reads nothing holds a write for ever; the engine goes all the
// same, and the connection may outlive it.
TEST_F(SocketServiceTest, TheEngineGoesWithConnectionsOpen) {
    auto connection = SocketService::Of(*engine).Open(notes);
    connection->Connect("127.0.0.1", static_cast<std::uint16_t>(peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(notes->Become("connected "));
    const std::string lots(std::size_t{64} << 20, 'x');
    connection->Write(reinterpret_cast<const std::uint8_t*>(lots.data()), lots.size());
    connection->Close();  // waits for the write, which waits for the peer
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(notes->Text(), "connected ended ");
    EXPECT_FALSE(connection->Connected());
}

}  // namespace
}  // namespace host::platform
