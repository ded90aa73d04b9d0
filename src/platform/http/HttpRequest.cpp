#include "platform/http/HttpRequest.h"

#include <utility>

namespace host::platform {

void HttpRequest::Progress(long status, std::uint64_t bytesReceived) {
    mStatus = status;
    mBytesReceived = bytesReceived;
}

void HttpRequest::Complete(std::string error, std::string text, std::string md5) {
    mError = std::move(error);
    mText = std::move(text);
    mMd5 = std::move(md5);
    Finish();
}

}  // namespace host::platform
