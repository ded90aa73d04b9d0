#include "platform/crypto/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "platform/base/Strings.h"

namespace host::platform {

struct Md5::Context {
    Context() : evp(EVP_MD_CTX_new()) {
        if (!evp || EVP_DigestInit_ex(evp, EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 digest failed");
    }
    ~Context() { EVP_MD_CTX_free(evp); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    EVP_MD_CTX* evp;
};

Md5::Md5() : mContext(std::make_unique<Context>()) {}
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::Update(std::string_view bytes) {
    if (EVP_DigestUpdate(mContext->evp, bytes.data(), bytes.size()) != 1) throw std::runtime_error("MD5 digest failed");
}

std::string Md5::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_DigestFinal_ex(mContext->evp, digest, &size) != 1 ||
        EVP_DigestInit_ex(mContext->evp, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 digest failed");
    return ToHex({reinterpret_cast<const char*>(digest), size});
}

std::string Md5::Of(std::string_view bytes) {
    Md5 md5;
    md5.Update(bytes);
    return md5.Finish();
}

}  // namespace host::platform
