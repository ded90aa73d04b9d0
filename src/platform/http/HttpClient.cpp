#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace host::platform {
namespace {

// A server that does not accept the connection within this time is
// unreachable.
constexpr long kConnectTimeoutMs = 15'000;
// A transfer that moves less than kLowSpeedBytes per second for
// kLowSpeedSeconds has stalled and fails, instead of hanging for ever.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 30;
// Enough for a content server behind a load balancer or a CDN; more means a
// redirect loop.
constexpr long kMaxRedirects = 10;
// Neither the first URL nor a redirect may use any other scheme (file,
// ftp...): URLs come from content and configuration.
constexpr const char* kProtocols = "http,https";

void InitCurl() {
    // Once per process; a function-local static makes it thread-safe.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) throw std::runtime_error(std::string("cannot start libcurl: ") + curl_easy_strerror(init));
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string Escape(CURL* easy, const std::string& text) {
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(easy, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
}

}  // namespace

// The libcurl side of one request, owned by the client until it completes.
struct HttpClient::Transfer {
    Transfer(CURLM* m, const std::shared_ptr<HttpRequest>& r) : multi(m), request(r) {}
    ~Transfer() { curl_multi_remove_handle(multi, easy.get()); }

    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self);
    bool Write(const char* data, std::size_t size);
    void CloseFile(bool succeeded);
    void Post(const std::string& body, const std::string& contentType);
    void Complete(CURLcode result);

    CURLM* multi;
    std::weak_ptr<HttpRequest> request;
    std::unique_ptr<CURL, EasyCleanup> easy{curl_easy_init()};
    std::unique_ptr<curl_slist, HeaderListFree> headers;
    std::string body;
    std::string path;  // GetToFile's target; empty for the others
    std::unique_ptr<std::FILE, FileClose> file;
    std::uint64_t received = 0;
    std::string error;  // a failure of ours, which libcurl sees only as a refused write
    char curlError[CURL_ERROR_SIZE] = "";
};

std::size_t HttpClient::Transfer::Receive(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t bytes = size * count;
    if (transfer.path.empty())
        transfer.body.append(data, bytes);
    else if (!transfer.Write(data, bytes))
        return CURL_WRITEFUNC_ERROR;
    transfer.received += bytes;
    return bytes;
}

bool HttpClient::Transfer::Write(const char* data, std::size_t size) {
    if (!file) {
        file.reset(std::fopen(path.c_str(), "wb"));
        if (!file) {
            error = "Cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::fwrite(data, 1, size, file.get()) == size) return true;
    error = "Cannot write " + path + ": " + std::strerror(errno);
    return false;
}

// A successful download of an empty body still leaves a file.
void HttpClient::Transfer::CloseFile(bool succeeded) {
    if (succeeded && !file) Write("", 0);
    if (file && std::fclose(file.release()) != 0 && succeeded)
        error = "Cannot write " + path + ": " + std::strerror(errno);
}

void HttpClient::Transfer::Post(const std::string& postBody, const std::string& contentType) {
    headers.reset(curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str()));
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody.size()));
    curl_easy_setopt(easy.get(), CURLOPT_COPYPOSTFIELDS, postBody.c_str());
}

void HttpClient::Transfer::Complete(CURLcode result) {
    const auto owner = request.lock();
    if (!owner) return;
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    owner->Progress(status, received);
    if (!path.empty()) CloseFile(result == CURLE_OK && status < 400);
    if (error.empty() && result != CURLE_OK) error = curlError[0] ? curlError : curl_easy_strerror(result);
    if (error.empty() && status >= 400) error = "HTTP error " + std::to_string(status);
    owner->Complete(std::move(error), std::move(body));
}

void HttpClient::MultiCleanup::operator()(void* multi) const { curl_multi_cleanup(multi); }

HttpClient::HttpClient() {
    InitCurl();
    mMulti.reset(curl_multi_init());
    if (!mMulti) throw std::runtime_error("cannot create the HTTP client");
}

HttpClient::~HttpClient() { FailAll("The HTTP client was shut down"); }

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url) {
    return Start(std::move(url), [](Transfer&) {});
}

std::shared_ptr<HttpRequest> HttpClient::GetToFile(std::string url, std::string path) {
    return Start(std::move(url), [&](Transfer& transfer) { transfer.path = std::move(path); });
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(std::string url,
                                                  std::vector<std::pair<std::string, std::string>> fields) {
    return Start(std::move(url), [&](Transfer& transfer) {
        std::string body;
        for (const auto& [name, value] : fields) {
            if (!body.empty()) body += '&';
            body += Escape(transfer.easy.get(), name) + '=' + Escape(transfer.easy.get(), value);
        }
        transfer.Post(body, "application/x-www-form-urlencoded");
    });
}

std::shared_ptr<HttpRequest> HttpClient::PostRaw(std::string url, std::string body, std::string contentType) {
    return Start(std::move(url), [&](Transfer& transfer) {
        // A line break would let the value add headers of its own.
        if (contentType.find_first_of("\r\n") != std::string::npos)
            transfer.error = "Invalid content type: line breaks are not allowed";
        else
            transfer.Post(body, contentType);
    });
}

std::shared_ptr<HttpRequest> HttpClient::Start(std::string url, const std::function<void(Transfer&)>& configure) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url)));
    auto transfer = std::make_unique<Transfer>(mMulti.get(), request);
    CURL* easy = transfer->easy.get();
    if (!easy) {
        request->Complete("Cannot create an HTTP transfer", "");
        return request;
    }
    curl_easy_setopt(easy, CURLOPT_URL, request->Url().c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->curlError);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    // Other threads of the process must keep their signal handling.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    configure(*transfer);
    if (transfer->error.empty()) {
        const CURLMcode added = curl_multi_add_handle(mMulti.get(), easy);
        if (added != CURLM_OK) transfer->error = curl_multi_strerror(added);
    }
    if (!transfer->error.empty()) {
        request->Complete(std::move(transfer->error), "");
        return request;
    }
    mTransfers.push_back(std::move(transfer));
    // Sent now rather than at the next frame's poll: on a device every frame
    // of latency costs each request 16 ms. Completions wait for that poll.
    int running = 0;
    curl_multi_perform(mMulti.get(), &running);
    return request;
}

void HttpClient::Poll() {
    std::erase_if(mTransfers, [](const auto& transfer) { return transfer->request.expired(); });
    if (mTransfers.empty()) return;

    int running = 0;
    const CURLMcode performed = curl_multi_perform(mMulti.get(), &running);
    if (performed != CURLM_OK) {
        FailAll(curl_multi_strerror(performed));
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(mMulti.get(), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* done = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
        done->Complete(message->data.result);
        std::erase_if(mTransfers, [done](const auto& transfer) { return transfer.get() == done; });
    }
    for (const auto& transfer : mTransfers) {
        if (const auto request = transfer->request.lock()) {
            long status = 0;
            curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &status);
            request->Progress(status, transfer->received);
        }
    }
}

void HttpClient::FailAll(const std::string& error) {
    for (const auto& transfer : mTransfers)
        if (const auto request = transfer->request.lock()) request->Complete(error, "");
    mTransfers.clear();
}

}  // namespace host::platform
