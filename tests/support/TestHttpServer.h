#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace host::test {

// An HTTP server on 127.0.0.1, on a port the system picks, running from
// construction to destruction. GET and POST alike are answered with the
// file below the root directory that the path names (404 when there is
// none); the query string plays no part in that. Every request is recorded,
// and a path can be scripted to misbehave for its next requests.
class TestHttpServer {
public:
    using Milliseconds = std::chrono::milliseconds;

    // What the server does with one request.
    struct Behaviour {
        enum class Kind { Serve, Fail, Reset, Stall, Bytes, Trickle, Redirect };

        static Behaviour Serve() { return {.kind = Kind::Serve}; }
        // That status and an empty body.
        static Behaviour Fail(int status) { return {.kind = Kind::Fail, .status = status}; }
        // The file's headers and the first half of its body, then the
        // connection closes.
        static Behaviour Reset() { return {.kind = Kind::Reset}; }
        // Waits, then serves the file.
        static Behaviour Stall(Milliseconds wait) { return {.kind = Kind::Stall, .wait = wait}; }
        // These bytes instead of the file's.
        static Behaviour Bytes(std::string bytes) { return {.kind = Kind::Bytes, .text = std::move(bytes)}; }
        // The file in chunks of the given size, waiting before each one.
        static Behaviour Trickle(std::size_t chunk, Milliseconds wait) {
            return {.kind = Kind::Trickle, .wait = wait, .chunk = chunk};
        }
        // A 302 to another address.
        static Behaviour Redirect(std::string location) { return {.kind = Kind::Redirect, .text = std::move(location)}; }

        Kind kind;
        int status = 0;
        Milliseconds wait{0};
        std::size_t chunk = 0;
        std::string text{};  // the bytes, or the redirect's address
    };

    // One request as the server received it.
    struct Request {
        std::string method;
        std::string path;   // decoded, without the query
        std::string query;  // as sent, without the "?"
        std::string contentType;
        std::string body;
        int clientPort;  // tells the connections apart
        std::chrono::steady_clock::time_point time;
    };

    explicit TestHttpServer(std::string root);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return mPort; }
    // The address of a path, which starts with "/" and may carry a query.
    std::string Url(std::string_view path) const;

    // The next requests for path behave as listed, one behaviour each; after
    // them the file is served again.
    void Script(const std::string& path, std::vector<Behaviour> behaviours);

    std::vector<Request> Requests() const;
    std::vector<Request> RequestsFor(std::string_view path) const;

private:
    void Handle(const httplib::Request& request, httplib::Response& response);
    Behaviour Next(const std::string& path);
    void Answer(const Behaviour& behaviour, const std::string& path, httplib::Response& response) const;

    std::string mRoot;
    std::unique_ptr<httplib::Server> mServer;
    int mPort = 0;
    std::thread mThread;

    mutable std::mutex mMutex;  // the server answers on several threads
    std::map<std::string, std::deque<Behaviour>, std::less<>> mScripts;
    std::vector<Request> mRequests;
};

}  // namespace host::test
