#pragma once

#include "util/CipherTransform.h"

#include <string>
#include <string_view>

namespace host {

// AES-256-ECB with PKCS #7 padding under a key made from a text pass phrase.
// Byte buffers are held in strings, as scripts hold them. Failures throw
// CipherError.
class AesTool {
public:
    static constexpr int AESKeyLength = 32;  // UTF-16 code units of a formatted pass phrase
    static constexpr char16_t AESFillChar = u'X';

    // The pass phrase cut or filled with AESFillChar to AESKeyLength code units.
    static std::string FmtPassword(std::string_view s);

    // Transforms keyed with the UTF-8 bytes of FmtPassword(password).
    static CipherTransform CreateEncryptor(std::string_view password);
    static CipherTransform CreateDecryptor(std::string_view password);

    static std::string Encrypt(std::string_view bytes, std::string_view password);
    static std::string Decrypt(std::string_view bytes, std::string_view password);
};

}  // namespace host
