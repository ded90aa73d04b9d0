#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace host::platform {

// An MD5 digest fed piece by piece, so that bytes are hashed as they arrive
// rather than read back afterwards.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(Md5&&) noexcept;
    Md5& operator=(Md5&&) noexcept;

    void Update(std::string_view bytes);
    // 32 lower-case hexadecimal digits; the digest starts over afterwards.
    std::string Finish();

    static std::string Of(std::string_view bytes);

private:
    struct Context;
    std::unique_ptr<Context> mContext;
};

}  // namespace host::platform
