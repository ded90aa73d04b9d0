#include "platform/crypto/Ed25519.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace host::platform {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string Raw(EVP_PKEY* key, int (*get)(const EVP_PKEY*, unsigned char*, size_t*)) {
    std::string bytes(Ed25519::kKeySize, '\0');
    size_t size = bytes.size();
    if (get(key, reinterpret_cast<unsigned char*>(bytes.data()), &size) != 1 || size != bytes.size())
        throw std::runtime_error("cannot read the Ed25519 key");
    return bytes;
}

}  // namespace

Ed25519::KeyPair Ed25519::Generate() {
    EVP_PKEY* made = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1)
        throw std::runtime_error("cannot make an Ed25519 key pair");
    Key key(made, &EVP_PKEY_free);
    return {Raw(key.get(), &EVP_PKEY_get_raw_public_key), Raw(key.get(), &EVP_PKEY_get_raw_private_key)};
}

std::string Ed25519::Sign(std::string_view privateKey, std::string_view message) {
    if (privateKey.size() != kKeySize) throw std::invalid_argument("an Ed25519 private key has 32 bytes");
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(privateKey), privateKey.size()),
            &EVP_PKEY_free);
    Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(kSignatureSize, '\0');
    size_t size = signature.size();
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, Bytes(message),
                       message.size()) != 1)
        throw std::runtime_error("cannot sign with the Ed25519 key");
    return signature;
}

bool Ed25519::Verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize) return false;
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey), publicKey.size()),
            &EVP_PKEY_free);
    Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(message), message.size()) == 1;
}

}  // namespace host::platform
