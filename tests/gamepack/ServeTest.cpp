#include "support/TestSupport.h"
#include "support/ChildProcess.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <csignal>
#include <filesystem>
#include <optional>

namespace host {
namespace {

namespace fs = std::filesystem;
using test::GamepackProcess;

// Sends one raw request line, as no well-behaved client would.
void SendRaw(int port, const std::string& requestLine) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto request = requestLine + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    char buffer[1024];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

class GamepackServe : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("served/a.ab", std::string("\0bundle\xff", 8));
        dir.Write("served/android/version.txt", "a.ab|x|8\n");
        dir.Write("secret.txt", "outside the folder");
        fs::create_symlink("../secret.txt", dir.path() + "/served/link.txt");
    }

    // Starts the server and reads the port from its first line.
    void Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"serve", served()};
        args.insert(args.end(), extra.begin(), extra.end());
        server.emplace(args);
        const auto line = server->ReadLine();
        const auto prefix = "serving " + served() + " on http://127.0.0.1:";
        ASSERT_TRUE(line.starts_with(prefix) && line.ends_with("/")) << line;
        const auto digits = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << line;
        port = std::stoi(digits);
    }

    std::string served() const { return dir.path() + "/served"; }

    test::TempDir dir;
    std::optional<GamepackProcess> server;
    int port = 0;
};

TEST_F(GamepackServe, ServesFilesByPathAndKeepsToTheFolder) {
    Start();
    struct Case {
        const char* target;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"/a.ab", 200, std::string("\0bundle\xff", 8)},
        {"/a.ab?r=1703345678901", 200, std::string("\0bundle\xff", 8)},
        {"/android/version.txt?r=123", 200, "a.ab|x|8\n"},
        {"/missing.ab?r=123", 404, ""},
        {"/android", 404, ""},
        {"/../secret.txt", 403, ""},
        {"/android/%2e%2e/%2e%2e/secret.txt", 403, ""},
        {"/link.txt", 403, ""},
    };
    httplib::Client client("127.0.0.1", port);
    std::string expectedLog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto response = client.Get(c.target);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(response->body, c.body);
        }
        EXPECT_EQ(response->body.find("outside"), std::string::npos);
        expectedLog += std::string("GET ") + c.target + " " + std::to_string(c.status) + " " +
                       std::to_string(c.body.size()) + "\n";
    }

    server->Signal(SIGTERM);
    const auto result = server->Wait();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // One line per request; requests on different connections are answered
    // on different threads, so their lines may come in any order.
    auto lines = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(lines(result.err), lines(expectedLog));
}

TEST_F(GamepackServe, EchoesAPostToEchoAndNothingElse) {
    Start();
    httplib::Client client("127.0.0.1", port);
    const auto echoed = client.Post("/echo", "level=3&player=demo", "application/x-www-form-urlencoded");
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->status, 200);
    EXPECT_EQ(echoed->body, "level=3&player=demo");
    const auto empty = client.Post("/echo", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_EQ(empty->body, "");
    const auto large = client.Post("/echo", std::string((1 << 20) + 1, 'x'), "application/octet-stream");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    const auto other = client.Post("/a.ab", "x", "text/plain");
    ASSERT_TRUE(other);
    EXPECT_NE(other->status, 200) << "files are not posted to";
}

TEST_F(GamepackServe, LogsControlCharactersEscaped) {
    Start();
    SendRaw(port, "GET /a\x1b[2J.ab HTTP/1.1");
    server->Signal(SIGTERM);
    const auto result = server->Wait();
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
    EXPECT_NE(result.err.find("/a%1B[2J.ab"), std::string::npos) << result.err;
}

TEST_F(GamepackServe, StopsOnInterruptAndTermination) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Start();
        EXPECT_EQ(httplib::Client("127.0.0.1", port).Get("/a.ab")->status, 200);
        server->Signal(signal);
        EXPECT_EQ(server->Wait().status, 0);
    }
}

TEST_F(GamepackServe, ReportsAPortInUse) {
    Start();
    const auto second = GamepackProcess::Run({"serve", served(), "--port", std::to_string(port)});
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(second.OneReason()) << second.err;
    EXPECT_EQ(second.out, "");
}

}  // namespace
}  // namespace host
