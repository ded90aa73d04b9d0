#pragma once

#include <cstdint>
#include <string>

namespace host {

// A web view of the platform, laid over the game screen.
class IWebView {
public:
    virtual ~IWebView() = default;
    virtual void Show(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right) = 0;
    virtual void Load(const std::string& url) = 0;
    virtual void Close() = 0;
    virtual void CallJS(const std::string& funName, const std::string& msg) = 0;
};

}  // namespace host
