/*
 * Drives gamepack peer, a TCP server on the loopback address, through a real client connection.
 * Messages travel as a two-byte length, high byte first, followed by that many bytes. Without a
 * script the peer echoes messages; with one it plays timed messages to a connection and closes it.
 * The tests match the bytes received against the peer's log on standard error, and Start must come
 * before the client dials.
 */
#include "support/ChildProcess.h"
#include "support/TcpPeer.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

using namespace std::chrono_literals;
using test::GamepackProcess;
using test::Hex;
using testing::HasSubstr;

class GamepackPeer : public ::testing::Test {
protected:
    // Starts the peer and reads the port from its first line.
    void Start(std::vector<std::string> extra = {}) {
        // Port 0 lets the system choose a free port, so the real number has to be read back from
        // the first line.
        std::vector<std::string> args = {"peer", "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        peer.emplace(args);
        const auto line = peer->ReadLine();
        const std::string prefix = "peer on 127.0.0.1:";
        ASSERT_TRUE(line.starts_with(prefix)) << line;
        port = std::stoi(line.substr(prefix.size()));
    }
    // Whether standard error comes to hold text within a few seconds.
    bool Logged(const std::string& text) {
        // The search covers everything logged so far, so text that arrived before the call counts.
        // Connection numbers in the text keep one connection's lines from matching another's.
        return peer->ReadUntil([&] { return peer->ErrorSoFar().find(text) != std::string::npos; }, 5000ms);
    }

    test::TempDir dir;
    std::optional<GamepackProcess> peer;
    int port = 0;
    test::TcpPeer client;
};

TEST_F(GamepackPeer, EchoesEachMessageWhateverTheReads) {
    Start();
    ASSERT_TRUE(client.Dial(port));
    EXPECT_TRUE(Logged("peer: connection 1 from 127.0.0.1:"));
    // One send carries the message "ab", an empty message, and the first length byte of a third.
    ASSERT_TRUE(client.Send(Hex("00 02 61 62 00 00 00")));
    EXPECT_EQ(client.Receive(4), Hex("00 02 61 62"));
    // Completes that third message: the earlier 00 and this 01 make length 1, and 78 is its only
    // byte.
    ASSERT_TRUE(client.Send(Hex("01 78")));
    // The empty message went out once a byte came behind it.
    EXPECT_EQ(client.Receive(5), Hex("00 00 00 01 78"));
    EXPECT_TRUE(Logged("peer: connection 1: message of 2 bytes in"));
    EXPECT_TRUE(Logged("peer: connection 1: message of 0 bytes in"));
    // Announces nine bytes but delivers one, so closing now cuts a message short.
    ASSERT_TRUE(client.Send(Hex("00 09 01")));
    client.Close();
    EXPECT_TRUE(Logged("peer: connection 1 closed by the client, in the middle of a message"));
    peer->Signal(SIGINT);
    EXPECT_EQ(peer->Wait().status, 0);
}

TEST_F(GamepackPeer, PlaysAScriptToEachConnection) {
    const auto script = dir.Write("play.txt",
                                  "# greeting, then a tick, then goodbye\n"
                                  "0 text hello there\n"
                                  "\n"
                                  "0.2 hex 01 02ff\n"
                                  "0.4 close\n");
    Start({"--script", script});
    // The second pass shows that a new connection gets the script from its beginning.
    for (int connection = 1; connection <= 2; ++connection) {
        ASSERT_TRUE(client.Dial(port));
        const auto start = std::chrono::steady_clock::now();
        // "hello there" is 11 bytes, 0x0b, and the two length bytes make 13.
        EXPECT_EQ(client.Receive(13), Hex("00 0b") + "hello there");
        EXPECT_EQ(client.Receive(5), Hex("00 03 01 02 ff"));
        // The tick is due at 0.2 seconds. The clock here starts only after Dial returns, so the
        // bound is a little lower.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
        // Then the script closes the connection.
        EXPECT_EQ(client.Receive(1), "");
        EXPECT_TRUE(Logged("peer: connection " + std::to_string(connection) + " closed by the script"));
    }
    peer->Signal(SIGTERM);
    const auto result = peer->Wait();
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.err, HasSubstr("peer: connection 2: message of 11 bytes out"));
}

TEST_F(GamepackPeer, RefusesABadScriptNamingItsLine) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"soon text hi\n", "line 1: a line starts with the seconds after the connection, not \"soon\""},
        {"1 text a\n0.5 text b\n", "line 2: the times go back"},
        {"1 shout hi\n", "line 1: expected text, hex or close after the time, not \"shout\""},
        {"1 hex 0g\n", "line 1: \"0g\" is not hexadecimal bytes"},
        {"-1 close\n", "line 1: a line starts with the seconds"},
    };
    // A refused script must end the process with status 2, and the reason counts lines from 1.
    for (const auto& c : cases) {
        const auto script = dir.Write("bad.txt", c.text);
        const auto result = GamepackProcess::Run({"peer", "--port", "0", "--script", script});
        EXPECT_EQ(result.status, 2) << c.text;
        EXPECT_TRUE(result.OneReason()) << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.reason)) << c.text;
    }
}

}  // namespace
}  // namespace host
