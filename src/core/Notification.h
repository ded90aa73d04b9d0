#pragma once

#include <any>
#include <string>

namespace host {

// A named message with an optional body and type, delivered by the facade.
class Notification {
public:
    explicit Notification(std::string name, std::any body = {}, std::string type = {})
        : mName(std::move(name)), mBody(std::move(body)), mType(std::move(type)) {}

    const std::string& Name() const { return mName; }
    const std::any& Body() const { return mBody; }
    const std::string& Type() const { return mType; }

private:
    std::string mName;
    std::any mBody;
    std::string mType;
};

}  // namespace host
