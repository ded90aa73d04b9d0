#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "platform/crypto/Md5.h"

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

// libcurl's escaping needs no transfer (its handle argument is ignored).
std::string Escape(const std::string& text) {
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
}

}  // namespace

// One request's transfer. The requesting thread describes it; the transfer
// thread makes the libcurl side (which takes longer than a frame should
// give it), runs it and marks it done, and only then does the requesting
// thread read its results.
struct HttpClient::Transfer {
    explicit Transfer(const std::shared_ptr<HttpRequest>& r) : request(r), url(r->Url()) {}

    using Easy = std::unique_ptr<CURL, EasyCleanup>;
    // On the transfer thread, with a handle of an earlier transfer when one
    // is spare: making a new one costs more than the request itself.
    bool Open(Easy spare);
    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self);
    bool Write(const char* data, std::size_t size);
    void CloseFile(bool succeeded);
    void Finish(CURLcode result);  // on the transfer thread
    void Abandon();                // on the requesting thread
    void Report();                 // on the requesting thread, once done

    std::weak_ptr<HttpRequest> request;
    std::string url;
    std::optional<std::string> postBody;
    std::string contentType;
    Easy easy;
    std::unique_ptr<curl_slist, HeaderListFree> headers;
    std::string body;
    std::string path;  // GetToFile's target; empty for the others
    // The longest body that Get keeps.
    std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max();
    std::optional<Md5> md5;
    std::string digest;
    // Guards the file against an Abandon that closes it while a write runs,
    // so that no byte lands after the owner let go.
    std::mutex fileMutex;
    std::unique_ptr<std::FILE, FileClose> file;
    std::atomic<std::uint64_t> received{0};
    std::atomic<long> status{0};
    std::string error;  // a failure of ours, which libcurl sees only as a refused write
    char curlError[CURL_ERROR_SIZE] = "";
    std::atomic<bool> done{false};
    // The owner let go: no more writes, and the transfer thread stops it. Set
    // under fileMutex, so that a write under way finishes first.
    std::atomic<bool> dropped{false};
};

bool HttpClient::Transfer::Open(Easy spare) {
    easy = spare ? std::move(spare) : Easy(curl_easy_init());
    if (!easy) {
        error = "Cannot create an HTTP transfer";
        return false;
    }
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PRIVATE, this);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::Receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    // Other threads of the process must keep their signal handling.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (postBody) {
        headers.reset(curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str()));
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, postBody->c_str());
    }
    return true;
}

std::size_t HttpClient::Transfer::Receive(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t bytes = size * count;
    if (!transfer.path.empty()) {
        if (!transfer.Write(data, bytes)) return CURL_WRITEFUNC_ERROR;
    } else if (bytes > transfer.maxBytes - transfer.body.size()) {
        transfer.error = "The answer is larger than " + std::to_string(transfer.maxBytes) + " bytes";
        std::string().swap(transfer.body);  // nobody reads a part of it
        return CURL_WRITEFUNC_ERROR;
    } else {
        transfer.body.append(data, bytes);
    }
    transfer.received.fetch_add(bytes, std::memory_order_relaxed);
    return bytes;
}

bool HttpClient::Transfer::Write(const char* data, std::size_t size) {
    const std::lock_guard lock(fileMutex);
    if (dropped) return false;
    if (!file) {
        file.reset(std::fopen(path.c_str(), "wb"));
        if (!file) {
            error = "Cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::fwrite(data, 1, size, file.get()) != size) {
        error = "Cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    md5->Update({data, size});
    return true;
}

// A successful download of an empty body still leaves a file.
void HttpClient::Transfer::CloseFile(bool succeeded) {
    if (succeeded && !file) Write("", 0);
    const std::lock_guard lock(fileMutex);
    if (file && std::fclose(file.release()) != 0 && succeeded)
        error = "Cannot write " + path + ": " + std::strerror(errno);
    if (succeeded && error.empty()) digest = md5->Finish();
}

void HttpClient::Transfer::Finish(CURLcode result) {
    long code = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
    status = code;
    if (!path.empty()) CloseFile(error.empty() && result == CURLE_OK && code < 400);
    if (error.empty() && result != CURLE_OK) error = curlError[0] ? curlError : curl_easy_strerror(result);
    if (error.empty() && code >= 400) error = "HTTP error " + std::to_string(code);
}

void HttpClient::Transfer::Abandon() {
    const std::lock_guard lock(fileMutex);
    dropped = true;
    file.reset();
}

void HttpClient::Transfer::Report() {
    if (const auto owner = request.lock()) {
        owner->Progress(status, received);
        owner->Complete(std::move(error), std::move(body), std::move(digest));
    }
}

void HttpClient::MultiCleanup::operator()(void* multi) const { curl_multi_cleanup(multi); }

HttpClient::HttpClient() {
    InitCurl();
    mMulti.reset(curl_multi_init());
    if (!mMulti) throw std::runtime_error("cannot create the HTTP client");
    mThread = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    mStop = true;
    curl_multi_wakeup(mMulti.get());
    mThread.join();
    for (const auto& transfer : mTransfers) {
        if (transfer->done) {
            transfer->Report();
        } else if (const auto request = transfer->request.lock()) {
            transfer->Abandon();
            request->Complete("The HTTP client was shut down", "");
        }
    }
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, std::uint64_t maxBytes) {
    return Start(std::move(url), [maxBytes](Transfer& transfer) { transfer.maxBytes = maxBytes; });
}

std::shared_ptr<HttpRequest> HttpClient::GetToFile(std::string url, std::string path) {
    return Start(std::move(url), [&](Transfer& transfer) {
        transfer.path = std::move(path);
        transfer.md5.emplace();
    });
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(std::string url,
                                                  std::vector<std::pair<std::string, std::string>> fields) {
    return Start(std::move(url), [&](Transfer& transfer) {
        std::string body;
        for (const auto& [name, value] : fields) {
            if (!body.empty()) body += '&';
            body += Escape(name) + '=' + Escape(value);
        }
        transfer.postBody = std::move(body);
        transfer.contentType = "application/x-www-form-urlencoded";
    });
}

std::shared_ptr<HttpRequest> HttpClient::PostRaw(std::string url, std::string body, std::string contentType) {
    return Start(std::move(url), [&](Transfer& transfer) {
        // A line break would let the value add headers of its own.
        if (contentType.find_first_of("\r\n") != std::string::npos) {
            transfer.error = "Invalid content type: line breaks are not allowed";
        } else {
            transfer.postBody = std::move(body);
            transfer.contentType = std::move(contentType);
        }
    });
}

std::shared_ptr<HttpRequest> HttpClient::Start(std::string url, const std::function<void(Transfer&)>& configure) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url)));
    auto transfer = std::make_shared<Transfer>(request);
    configure(*transfer);
    if (!transfer->error.empty()) {
        request->Complete(std::move(transfer->error), "");
        return request;
    }
    mTransfers.push_back(transfer);
    {
        const std::lock_guard lock(mMutex);
        mStarting.push_back(std::move(transfer));
    }
    // Sent at once rather than at the next frame's poll: on a device every
    // frame of latency costs each request 16 ms.
    curl_multi_wakeup(mMulti.get());
    return request;
}

void HttpClient::Poll() {
    bool dropped = false;
    std::erase_if(mTransfers, [&](const std::shared_ptr<Transfer>& transfer) {
        if (transfer->done.load(std::memory_order_acquire)) {
            transfer->Report();
            return true;
        }
        const auto request = transfer->request.lock();
        if (!request) {
            transfer->Abandon();
            dropped = true;
            return true;
        }
        request->Progress(transfer->status, transfer->received);
        return false;
    });
    if (dropped) curl_multi_wakeup(mMulti.get());
}

void HttpClient::Run() {
    CURLM* multi = mMulti.get();
    std::vector<std::shared_ptr<Transfer>> starting, running;
    std::vector<Transfer::Easy> spare;
    // The handle goes back to the spares before the requesting thread may
    // see the transfer done and let go of it.
    auto finish = [&](Transfer& transfer, CURLcode result) {
        curl_multi_remove_handle(multi, transfer.easy.get());
        transfer.Finish(result);
        if (transfer.easy) {
            curl_easy_reset(transfer.easy.get());
            spare.push_back(std::move(transfer.easy));
        }
        transfer.done.store(true, std::memory_order_release);
    };
    while (!mStop) {
        {
            const std::lock_guard lock(mMutex);
            starting.swap(mStarting);
        }
        for (auto& transfer : starting) {
            Transfer::Easy handle;
            if (!spare.empty()) {
                handle = std::move(spare.back());
                spare.pop_back();
            }
            if (!transfer->Open(std::move(handle))) {
                finish(*transfer, CURLE_OK);
                continue;
            }
            const CURLMcode added = curl_multi_add_handle(multi, transfer->easy.get());
            if (added == CURLM_OK) {
                running.push_back(std::move(transfer));
            } else {
                transfer->error = curl_multi_strerror(added);
                finish(*transfer, CURLE_OK);
            }
        }
        starting.clear();
        std::erase_if(running, [&](const std::shared_ptr<Transfer>& transfer) {
            if (!transfer->dropped) return false;
            curl_multi_remove_handle(multi, transfer->easy.get());
            return true;
        });
        int active = 0;
        const CURLMcode performed = curl_multi_perform(multi, &active);
        if (performed != CURLM_OK) {
            for (const auto& transfer : running) {
                transfer->error = curl_multi_strerror(performed);
                finish(*transfer, CURLE_OK);
            }
            running.clear();
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            const CURLcode result = message->data.result;
            finish(*done, result);
            std::erase_if(running, [done](const auto& transfer) { return transfer.get() == done; });
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (const auto& transfer : running) curl_multi_remove_handle(multi, transfer->easy.get());
}

}  // namespace host::platform
