#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include <openssl/types.h>

namespace host {

// A streaming AES-256-ECB transform with PKCS #7 padding. Input goes in
// chunks of any size; output comes out as whole blocks complete. Final pads
// (enciphering) or checks and strips the padding (deciphering). Failures throw
// CipherError.
class CipherTransform {
public:
    static constexpr std::size_t BlockSize = 16;
    static constexpr std::size_t KeySize = 32;

    enum class Direction { Encipher, Decipher };

    // key must be KeySize bytes.
    CipherTransform(Direction direction, std::string_view key);

    // Writes the output of the blocks that input completes to output, which
    // must hold input.size() + BlockSize bytes; returns the bytes written.
    std::size_t Update(std::string_view input, std::span<char> output);

    // Writes the last output (at most BlockSize bytes) and ends the transform.
    std::size_t Final(std::span<char> output);

private:
    struct ContextFree {
        void operator()(EVP_CIPHER_CTX* context) const;
    };

    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> mContext;
    Direction mDirection;
    std::size_t mInputSize = 0;
};

}  // namespace host
