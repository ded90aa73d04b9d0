#pragma once

#include <string>
#include <string_view>

namespace host::platform {

// Ed25519 signatures: what proves that content was published by the holder
// of a key, whichever server delivered it. Keys and signatures are raw bytes
// (32-byte keys, 64-byte signatures).
struct Ed25519 {
    struct KeyPair {
        std::string publicKey, privateKey;
    };
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kSignatureSize = 64;

    static KeyPair Generate();
    // Throws std::invalid_argument for a private key of the wrong size.
    static std::string Sign(std::string_view privateKey, std::string_view message);
    // False for any mismatch, including keys and signatures of the wrong size.
    static bool Verify(std::string_view publicKey, std::string_view message, std::string_view signature);
};

}  // namespace host::platform
