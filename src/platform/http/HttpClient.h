#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http/HttpRequest.h"
#include "platform/scene/Engine.h"

namespace host::platform {

// HTTP and HTTPS transfers on one libcurl multi handle, run by a transfer
// thread of the client's own, so that neither receiving nor writing nor
// hashing a download costs the frame anything. Poll, on the thread that
// owns the client, reports the progress and the completions: requests change
// only there. The engine's client (HttpClient::Of) is polled at the start of
// every frame.
// Connections stay open and are reused by later requests to the same
// server. URLs go to libcurl as they are; redirects are followed, to http
// and https addresses only.
//
// A running request whose last outside owner lets go of it is aborted at
// the next Poll: nobody is left to use its result, and a download must not
// go on writing a file behind a caller that has moved on. Requests still
// running when the client goes away complete as failed.
class HttpClient : public EngineService {
public:
    HttpClient();
    ~HttpClient() override;
    static HttpClient& Of(Engine& engine) { return engine.Service<HttpClient>(); }
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The body is kept in memory, text or bytes alike. A body longer than
    // maxBytes fails the request as soon as the excess arrives: the transfer
    // stops there and holds no more than that in memory.
    std::shared_ptr<HttpRequest> Get(std::string url,
                                     std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());
    // The body is streamed into path, which is created or truncated when the
    // first byte arrives, or at completion for an empty body; its folder must
    // exist. After a failure the partial file is left to the caller.
    std::shared_ptr<HttpRequest> GetToFile(std::string url, std::string path);
    // An application/x-www-form-urlencoded body; names and values are escaped.
    std::shared_ptr<HttpRequest> PostForm(std::string url, std::vector<std::pair<std::string, std::string>> fields);
    std::shared_ptr<HttpRequest> PostRaw(std::string url, std::string body, std::string contentType);

    // Brings every request up to date with its transfer: the bytes received
    // so far, and the result once it has finished.
    void Poll() override;
    bool Busy() const override { return !mTransfers.empty(); }

private:
    struct Transfer;
    struct MultiCleanup {
        void operator()(void* multi) const;
    };

    std::shared_ptr<HttpRequest> Start(std::string url, const std::function<void(Transfer&)>& configure);
    void Run();  // the transfer thread

    std::unique_ptr<void, MultiCleanup> mMulti;
    std::vector<std::shared_ptr<Transfer>> mTransfers;  // not yet reported finished; the owning thread's

    std::mutex mMutex;
    std::vector<std::shared_ptr<Transfer>> mStarting;  // handed to the transfer thread, under mMutex
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

}  // namespace host::platform
