#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/HttpRequest.h"
#include "platform/scene/Engine.h"

namespace host::platform {

// HTTP and HTTPS transfers on one libcurl multi handle, advanced without
// blocking by Poll. The engine's client (HttpClient::Of) is polled at the
// start of every frame.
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

    // The body is kept in memory, text or bytes alike.
    std::shared_ptr<HttpRequest> Get(std::string url);
    // The body is streamed into path, which is created or truncated when the
    // first byte arrives, or at completion for an empty body; its folder must
    // exist. After a failure the partial file is left to the caller.
    std::shared_ptr<HttpRequest> GetToFile(std::string url, std::string path);
    // An application/x-www-form-urlencoded body; names and values are escaped.
    std::shared_ptr<HttpRequest> PostForm(std::string url,
                                          std::vector<std::pair<std::string, std::string>> fields);
    std::shared_ptr<HttpRequest> PostRaw(std::string url, std::string body, std::string contentType);

    // Advances every transfer as far as it goes without waiting and completes
    // the finished ones.
    void Poll() override;

private:
    struct Transfer;
    struct MultiCleanup {
        void operator()(void* multi) const;
    };

    std::shared_ptr<HttpRequest> Start(std::string url, const std::function<void(Transfer&)>& configure);
    void FailAll(const std::string& error);

    std::unique_ptr<void, MultiCleanup> mMulti;
    std::vector<std::unique_ptr<Transfer>> mTransfers;
};

}  // namespace host::platform
