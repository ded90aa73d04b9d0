#include "util/CipherTransform.h"

#include "util/CipherError.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <stdexcept>
#include <string>

namespace host {
namespace {

// OpenSSL's own reasons ("bad decrypt") say less than ours; drop them so they
// do not linger in this thread's error queue.
[[noreturn]] void Fail(const std::string& message) {
    ERR_clear_error();
    throw CipherError(message);
}

unsigned char* Bytes(std::span<char> span) { return reinterpret_cast<unsigned char*>(span.data()); }

}  // namespace

void CipherTransform::ContextFree::operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }

CipherTransform::CipherTransform(Direction direction, std::string_view key)
    : mContext(EVP_CIPHER_CTX_new()), mDirection(direction) {
    if (key.size() != KeySize)
        throw CipherError("an AES-256 key has 32 bytes, not " + std::to_string(key.size()) +
                          " (a pass phrase with non-ASCII characters in its first 32 makes a longer one)");
    if (!mContext || EVP_CipherInit_ex(mContext.get(), EVP_aes_256_ecb(), nullptr,
                                       reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                                       direction == Direction::Encipher ? 1 : 0) != 1)
        Fail("cannot set up the AES-256-ECB cipher");
}

std::size_t CipherTransform::Update(std::string_view input, std::span<char> output) {
    if (output.size() < input.size() + BlockSize)
        throw std::invalid_argument("CipherTransform::Update: the output buffer is too small");
    // OpenSSL counts lengths in int.
    constexpr std::size_t piece = std::size_t{1} << 30;
    std::size_t written = 0;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        auto chunk = input.substr(at, piece);
        int length = 0;
        if (EVP_CipherUpdate(mContext.get(), Bytes(output.subspan(written)), &length,
                             reinterpret_cast<const unsigned char*>(chunk.data()),
                             static_cast<int>(chunk.size())) != 1)
            Fail("AES-256-ECB transform failed");
        written += static_cast<std::size_t>(length);
    }
    mInputSize += input.size();
    return written;
}

std::size_t CipherTransform::Final(std::span<char> output) {
    if (output.size() < BlockSize)
        throw std::invalid_argument("CipherTransform::Final: the output buffer is too small");
    if (mDirection == Direction::Decipher && mInputSize % BlockSize != 0)
        Fail("cipher text of " + std::to_string(mInputSize) + " bytes is not a whole number of 16-byte blocks");
    int length = 0;
    if (EVP_CipherFinal_ex(mContext.get(), Bytes(output), &length) != 1)
        Fail(mDirection == Direction::Decipher ? "bad padding: wrong pass phrase or damaged data"
                                               : "AES-256-ECB transform failed");
    return static_cast<std::size_t>(length);
}

}  // namespace host
