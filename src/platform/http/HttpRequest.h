#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/scene/Task.h"

namespace host::platform {

// One transfer started by an HttpClient. Only the client changes it, on the
// thread that polls it; once IsDone() it stays as it is.
class HttpRequest : public AsyncOperation {
public:
    const std::string& Url() const { return mUrl; }
    // A network error or an HTTP status of 400 or more.
    bool Failed() const { return !mError.empty(); }
    // libcurl's message for a network error, "HTTP error <status>" otherwise.
    const std::string& Error() const { return mError; }
    long Status() const { return mStatus; }  // 0 before a response
    // The body, for Get and the posts; empty for GetToFile.
    const std::string& Text() const { return mText; }
    // For GetToFile, the MD5 of the bytes written, as 32 lower-case
    // hexadecimal digits, hashed as they arrived; empty for the others.
    const std::string& Md5() const { return mMd5; }
    std::uint64_t BytesReceived() const { return mBytesReceived; }

private:
    friend class HttpClient;

    explicit HttpRequest(std::string url) : mUrl(std::move(url)) {}
    void Progress(long status, std::uint64_t bytesReceived);
    // An empty error means success.
    void Complete(std::string error, std::string text, std::string md5 = {});

    std::string mUrl;
    std::string mError;
    long mStatus = 0;
    std::string mText;
    std::string mMd5;
    std::uint64_t mBytesReceived = 0;
};

}  // namespace host::platform
