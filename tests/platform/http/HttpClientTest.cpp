#include "platform/http/HttpClient.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/crypto/Md5.h"
#include "platform/scene/Engine.h"
#include "support/TestSupport.h"
#include "support/TestHttpServer.h"

namespace host::platform {
namespace {

using namespace std::chrono_literals;
using test::TestHttpServer;
using Behaviour = TestHttpServer::Behaviour;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Bytes of every value, NULs included, in no simple pattern.
std::string Binary(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xff);
    return bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A port on which nothing listens.
int ClosedPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

class HttpClientTest : public testing::Test {
protected:
    // Polls until the request completes: the server works in real time.
    void Await(const HttpRequest& request) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
            client.Poll();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(request.IsDone()) << request.Url();
    }

    std::shared_ptr<HttpRequest> Fetch(std::shared_ptr<HttpRequest> request) {
        Await(*request);
        return request;
    }

    test::TempDir served;
    test::TempDir downloads;
    TestHttpServer server{served.path()};
    HttpClient client;
};

TEST_F(HttpClientTest, GetKeepsTextAndBytesExactly) {
    for (const std::string& body : {std::string("Hello, world\n"), Binary(70'000), std::string()}) {
        SCOPED_TRACE(body.size());
        served.Write("file", body);
        const auto request = Fetch(client.Get(server.Url("/file")));
        EXPECT_FALSE(request->Failed());
        EXPECT_EQ(request->Error(), "");
        EXPECT_EQ(request->Status(), 200);
        EXPECT_EQ(request->Text(), body);
        EXPECT_EQ(request->BytesReceived(), body.size());
        EXPECT_EQ(request->Url(), server.Url("/file"));
        EXPECT_EQ(request->Md5(), "") << "only downloads into files are hashed";
    }
}

TEST_F(HttpClientTest, ABodyOverTheLimitFailsWithoutBeingKept) {
    constexpr std::uint64_t limit = 100'000;
    for (const std::uint64_t size : {limit - 1, limit, limit + 1}) {
        SCOPED_TRACE(size);
        served.Write("file", Binary(size));
        const auto request = Fetch(client.Get(server.Url("/file"), limit));
        EXPECT_EQ(request->Failed(), size > limit);
        EXPECT_EQ(request->Text().size(), size > limit ? 0 : size) << "a part is no answer";
    }
    // A long answer stops as soon as it passes the limit.
    served.Write("huge", Binary(4 * 1024 * 1024));
    server.Script("/huge", {Behaviour::Trickle(16 * 1024, 2ms)});
    const auto request = Fetch(client.Get(server.Url("/huge"), limit));
    EXPECT_EQ(request->Error(), "The answer is larger than 100000 bytes");
    EXPECT_LE(request->BytesReceived(), limit);
    EXPECT_TRUE(request->Text().empty());
}

TEST_F(HttpClientTest, ARequestIsPendingUntilAPollCompletesIt) {
    served.Write("a.txt", "a");
    const auto request = client.Get(server.Url("/a.txt"));
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(request->Failed());
    EXPECT_EQ(request->Status(), 0);
    EXPECT_EQ(request->BytesReceived(), 0u);
    Await(*request);
    EXPECT_EQ(request->Text(), "a");
}

TEST_F(HttpClientTest, TheQueryReachesTheServerAndTheSameFileIsServed) {
    served.Write("bundles/a.ab", "bundle");
    const auto request = Fetch(client.Get(server.Url("/bundles/a.ab?r=1700000000123")));
    EXPECT_EQ(request->Text(), "bundle");
    const auto received = server.RequestsFor("/bundles/a.ab");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].query, "r=1700000000123");
}

TEST_F(HttpClientTest, GetToFileStreamsASlowBodyWithARunningCount) {
    const std::string body = Binary(256 * 1024);
    served.Write("big.ab", body);
    server.Script("/big.ab", {Behaviour::Trickle(16 * 1024, 10ms)});
    const std::string path = downloads.Write("big.ab", "the previous version");

    const auto request = client.GetToFile(server.Url("/big.ab"), path);
    client.Poll();
    // The first chunk comes 10 ms later: until then the old file stays.
    EXPECT_EQ(ReadFile(path), "the previous version");
    std::vector<std::uint64_t> counts;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        if (counts.empty() || counts.back() != request->BytesReceived()) counts.push_back(request->BytesReceived());
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_FALSE(request->Failed()) << request->Error();
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_GE(counts.size(), 4u) << "the count should grow over several polls";
    EXPECT_EQ(request->BytesReceived(), body.size());
    EXPECT_EQ(request->Text(), "");
    EXPECT_TRUE(ReadFile(path) == body);
    EXPECT_EQ(request->Md5(), Md5::Of(body)) << "hashed as the bytes arrived";
}

TEST_F(HttpClientTest, GetToFileReplacesTheFileEvenWithAnEmptyBody) {
    struct Case {
        std::string body;
        bool existing;
    };
    for (const auto& [body, existing] : {Case{"", false}, Case{"", true}, Case{"short", true}}) {
        SCOPED_TRACE(body + (existing ? " over a file" : " without a file"));
        served.Write("x", body);
        const std::string path = downloads.path() + "/x";
        std::filesystem::remove(path);
        if (existing) downloads.Write("x", "a longer previous version");
        const auto request = Fetch(client.GetToFile(server.Url("/x"), path));
        EXPECT_FALSE(request->Failed()) << request->Error();
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(ReadFile(path), body);
        EXPECT_EQ(request->Md5(), Md5::Of(body));
    }
}

TEST_F(HttpClientTest, GetToFileIntoAMissingFolderFails) {
    served.Write("x", "bytes");
    const std::string path = downloads.path() + "/missing/x";
    const auto request = Fetch(client.GetToFile(server.Url("/x"), path));
    EXPECT_TRUE(request->Failed());
    EXPECT_THAT(request->Error(), HasSubstr("Cannot open " + path));
}

TEST_F(HttpClientTest, FailuresCarryTheirStatusAndText) {
    served.Write("x", Binary(10'000));
    struct Case {
        const char* name;
        Behaviour behaviour;
        long status;
        const char* error;
    };
    const Case cases[] = {
        {"not found", Behaviour::Fail(404), 404, "HTTP error 404"},
        {"server error", Behaviour::Fail(503), 503, "HTTP error 503"},
        {"reset mid-body", Behaviour::Reset(), 200, "transfer closed with 5000 bytes remaining to read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Script("/x", {c.behaviour});
        const auto request = Fetch(client.Get(server.Url("/x")));
        EXPECT_TRUE(request->Failed());
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_EQ(request->Error(), c.error);
    }
}

TEST_F(HttpClientTest, AMissingFileIsA404) {
    const auto request = Fetch(client.Get(server.Url("/nothing/here")));
    EXPECT_TRUE(request->Failed());
    EXPECT_EQ(request->Error(), "HTTP error 404");
}

TEST_F(HttpClientTest, NetworkErrorsCarryLibcurlsText) {
    struct Case {
        std::string url;
        std::string error;
    };
    const std::string local = served.Write("secret", "local file");
    const int port = ClosedPort();
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(port) + "/x",
         "Failed to connect to 127.0.0.1 port " + std::to_string(port)},
        {"file://" + local, "Protocol \"file\" not supported"},
        {"not a url", "URL using bad/illegal format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto request = Fetch(client.Get(c.url));
        EXPECT_TRUE(request->Failed());
        EXPECT_EQ(request->Status(), 0);
        EXPECT_THAT(request->Error(), HasSubstr(c.error));
        EXPECT_EQ(request->Text(), "");
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedToHttpOnly) {
    served.Write("new", "moved here");
    const std::string local = served.Write("secret", "local file");
    server.Script("/old", {Behaviour::Redirect(server.Url("/new")), Behaviour::Redirect("file://" + local)});

    const auto followed = Fetch(client.Get(server.Url("/old")));
    EXPECT_FALSE(followed->Failed()) << followed->Error();
    EXPECT_EQ(followed->Text(), "moved here");

    const auto refused = Fetch(client.Get(server.Url("/old")));
    EXPECT_TRUE(refused->Failed());
    EXPECT_THAT(refused->Error(), HasSubstr("Protocol \"file\" not supported"));
    EXPECT_EQ(refused->Text(), "");
}

TEST_F(HttpClientTest, AFailedDownloadLeavesThePartialFile) {
    const std::string body = Binary(10'000);
    served.Write("x", body);
    server.Script("/x", {Behaviour::Reset()});
    const std::string path = downloads.path() + "/x";
    const auto request = Fetch(client.GetToFile(server.Url("/x"), path));
    EXPECT_TRUE(request->Failed());
    EXPECT_EQ(request->BytesReceived(), 5000u);
    EXPECT_TRUE(ReadFile(path) == body.substr(0, 5000));
}

TEST_F(HttpClientTest, ScriptedBehavioursApplyToSuccessiveRequests) {
    served.Write("x", "right");
    server.Script("/x", {Behaviour::Fail(500), Behaviour::Bytes("wrong")});
    std::vector<std::string> results;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const auto request = Fetch(client.Get(server.Url("/x?r=" + std::to_string(attempt))));
        results.push_back(request->Failed() ? request->Error() : request->Text());
    }
    EXPECT_THAT(results, ElementsAre("HTTP error 500", "wrong", "right"));
    std::vector<std::string> queries;
    for (const auto& request : server.RequestsFor("/x")) queries.push_back(request.query);
    EXPECT_THAT(queries, ElementsAre("r=1", "r=2", "r=3"));
}

TEST_F(HttpClientTest, PostFormSendsEscapedFields) {
    served.Write("report", "thanks");
    struct Case {
        std::vector<std::pair<std::string, std::string>> fields;
        const char* body;
    };
    const Case cases[] = {
        {{{"name", "a b&c=d"}, {"\xc3\xbc", "x+y%"}, {"empty", ""}}, "name=a%20b%26c%3Dd&%C3%BC=x%2By%25&empty="},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::size_t before = server.Requests().size();
        const auto request = Fetch(client.PostForm(server.Url("/report"), c.fields));
        EXPECT_FALSE(request->Failed()) << request->Error();
        EXPECT_EQ(request->Text(), "thanks");
        const auto received = server.Requests();
        ASSERT_EQ(received.size(), before + 1);
        EXPECT_EQ(received.back().method, "POST");
        EXPECT_EQ(received.back().contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(received.back().body, c.body);
    }
}

TEST_F(HttpClientTest, PostRawSendsTheBodyWithItsType) {
    served.Write("log", "ok");
    const std::string body = Binary(3000);
    const auto request = Fetch(client.PostRaw(server.Url("/log?id=7"), body, "application/octet-stream"));
    EXPECT_FALSE(request->Failed()) << request->Error();
    EXPECT_EQ(request->Text(), "ok");
    const auto received = server.RequestsFor("/log");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].query, "id=7");
    EXPECT_EQ(received[0].contentType, "application/octet-stream");
    EXPECT_TRUE(received[0].body == body);
}

TEST_F(HttpClientTest, AContentTypeWithALineBreakIsRefused) {
    const auto request = client.PostRaw(server.Url("/log"), "x", "text/plain\r\nX-Injected: 1");
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->Failed());
    EXPECT_THAT(request->Error(), HasSubstr("Invalid content type"));
    client.Poll();
    EXPECT_THAT(server.Requests(), IsEmpty());
}

TEST_F(HttpClientTest, SequentialRequestsReuseTheConnection) {
    served.Write("x", "x");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Fetch(client.Get(server.Url("/x?r=" + std::to_string(i))))->Text(), "x");
    const auto received = server.Requests();
    ASSERT_EQ(received.size(), 20u);
    std::set<int> connections;
    for (const auto& request : received) connections.insert(request.clientPort);
    EXPECT_EQ(connections.size(), 1u);
}

TEST_F(HttpClientTest, RequestsInFlightCompleteIndependently) {
    served.Write("slow", "slow");
    served.Write("quick", "quick");
    server.Script("/slow", {Behaviour::Stall(300ms)});
    const auto slow = client.Get(server.Url("/slow"));
    const auto quick = client.Get(server.Url("/quick"));
    Await(*quick);
    EXPECT_FALSE(slow->IsDone());
    EXPECT_EQ(quick->Text(), "quick");
    Await(*slow);
    EXPECT_EQ(slow->Text(), "slow");
}

TEST_F(HttpClientTest, ADroppedDownloadStopsWriting) {
    served.Write("big.ab", Binary(256 * 1024));
    server.Script("/big.ab", {Behaviour::Trickle(4096, 5ms)});
    const std::string path = downloads.path() + "/big.ab";
    auto request = client.GetToFile(server.Url("/big.ab"), path);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (request->BytesReceived() == 0 && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_GT(request->BytesReceived(), 0u);

    request.reset();
    client.Poll();
    const auto size = std::filesystem::file_size(path);
    for (int i = 0; i < 50; ++i) {
        client.Poll();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_LT(size, 256u * 1024);
}

TEST_F(HttpClientTest, RequestsStillRunningFailWhenTheClientGoesAway) {
    served.Write("slow", "slow");
    server.Script("/slow", {Behaviour::Stall(200ms)});
    auto owner = std::make_unique<HttpClient>();
    const auto request = owner->Get(server.Url("/slow"));
    owner->Poll();
    owner.reset();
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->Failed());
    EXPECT_EQ(request->Error(), "The HTTP client was shut down");
}

Task AwaitRequest(std::shared_ptr<const HttpRequest> request, const Engine& engine, std::int64_t& resumedIn) {
    co_await Wait::For(request);
    resumedIn = engine.Time().frameCount;
}

TEST_F(HttpClientTest, ATaskResumesInTheFrameItsRequestCompletes) {
    served.Write("config.txt", "ASSET=http://127.0.0.1/\n");
    server.Script("/config.txt", {Behaviour::Stall(50ms)});
    Engine engine;
    Component& owner = *engine.CreateObject("Boot").AddComponent<Component>();
    const auto request = HttpClient::Of(engine).Get(server.Url("/config.txt"));
    std::int64_t resumedIn = 0;
    owner.StartTask(AwaitRequest(request, engine, resumedIn));

    std::int64_t completedIn = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!completedIn && std::chrono::steady_clock::now() < deadline) {
        engine.RunFrame(1.0 / 60);
        if (request->IsDone()) completedIn = engine.Time().frameCount;
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_GT(completedIn, 1) << "the request should take several frames";
    EXPECT_EQ(resumedIn, completedIn);
    EXPECT_EQ(request->Text(), "ASSET=http://127.0.0.1/\n");
}

}  // namespace
}  // namespace host::platform
