#include "support/TestHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace host::test {
namespace {

constexpr const char* kBinary = "application/octet-stream";

// The file a request path names, refusing paths that leave the root.
std::optional<std::string> ReadBelow(const std::string& root, const std::string& path) {
    const auto relative = std::filesystem::path(path).relative_path().lexically_normal();
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    const auto full = std::filesystem::path(root) / relative;
    std::ifstream file(full, std::ios::binary);
    if (!std::filesystem::is_regular_file(full) || !file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

TestHttpServer::TestHttpServer(std::string root) : mRoot(std::move(root)), mServer(std::make_unique<httplib::Server>()) {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    mServer->Get(".*", handler);
    mServer->Post(".*", handler);
    // Clients keep connections open; a short idle limit keeps the
    // destructor from waiting long for them.
    mServer->set_keep_alive_max_count(1000);
    mServer->set_keep_alive_timeout(1);
    // Headers and body go out in separate writes; Nagle's algorithm would
    // hold the body back for a delayed acknowledgement.
    mServer->set_tcp_nodelay(true);
    mPort = mServer->bind_to_any_port("127.0.0.1");
    if (mPort <= 0) throw std::runtime_error("cannot bind the test HTTP server");
    mThread = std::thread([this] { mServer->listen_after_bind(); });
    // A stop before the accept loop runs would be lost.
    while (!mServer->is_running()) std::this_thread::sleep_for(Milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
    mServer->stop();
    mThread.join();
}

std::string TestHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
}

void TestHttpServer::Script(const std::string& path, std::vector<Behaviour> behaviours) {
    const std::lock_guard lock(mMutex);
    auto& script = mScripts[path];
    script.insert(script.end(), behaviours.begin(), behaviours.end());
}

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
    const std::lock_guard lock(mMutex);
    return mRequests;
}

std::vector<TestHttpServer::Request> TestHttpServer::RequestsFor(std::string_view path) const {
    auto requests = Requests();
    std::erase_if(requests, [&](const Request& request) { return request.path != path; });
    return requests;
}

void TestHttpServer::Handle(const httplib::Request& request, httplib::Response& response) {
    const auto question = request.target.find('?');
    {
        const std::lock_guard lock(mMutex);
        mRequests.push_back({request.method, request.path,
                             question == std::string::npos ? "" : request.target.substr(question + 1),
                             request.get_header_value("Content-Type"), request.body, request.remote_port,
                             std::chrono::steady_clock::now()});
    }
    Answer(Next(request.path), request.path, response);
}

TestHttpServer::Behaviour TestHttpServer::Next(const std::string& path) {
    const std::lock_guard lock(mMutex);
    const auto script = mScripts.find(path);
    if (script == mScripts.end() || script->second.empty()) return Behaviour::Serve();
    Behaviour next = std::move(script->second.front());
    script->second.pop_front();
    return next;
}

void TestHttpServer::Answer(const Behaviour& behaviour, const std::string& path, httplib::Response& response) const {
    using Kind = Behaviour::Kind;
    switch (behaviour.kind) {
        case Kind::Fail: response.status = behaviour.status; return;
        case Kind::Bytes: response.set_content(behaviour.text, kBinary); return;
        case Kind::Redirect: response.set_redirect(behaviour.text); return;
        case Kind::Stall: std::this_thread::sleep_for(behaviour.wait); break;
        default: break;
    }
    const auto file = ReadBelow(mRoot, path);
    if (!file) {
        response.status = 404;
        return;
    }
    const auto body = std::make_shared<const std::string>(*file);
    if (behaviour.kind == Kind::Reset) {
        response.set_content_provider(body->size(), kBinary,
                                      [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          const std::size_t half = body->size() / 2;
                                          if (offset >= half) return false;  // closes the connection
                                          return sink.write(body->data() + offset, half - offset);
                                      });
    } else if (behaviour.kind == Kind::Trickle) {
        response.set_content_provider(body->size(), kBinary,
                                      [body, behaviour](std::size_t offset, std::size_t left, httplib::DataSink& sink) {
                                          std::this_thread::sleep_for(behaviour.wait);
                                          return sink.write(body->data() + offset, std::min(left, behaviour.chunk));
                                      });
    } else {
        response.set_content(*body, kBinary);
    }
}

}  // namespace host::test
