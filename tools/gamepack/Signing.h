#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host::gamepack {

// The publisher's Ed25519 key pair and the manifest signatures the host
// checks. Keys and signatures are one line of hexadecimal digits each: the
// private key in NAME.key (readable by its owner only), the public key in
// NAME.pub, a manifest's signature in MANIFEST.sig.
class Signing {
public:
    // Writes NAME.key and NAME.pub and returns the public key's digits.
    static std::string MakeKeyPair(const std::filesystem::path& name);
    // A private key written by MakeKeyPair; a UsageError for anything else.
    static std::string ReadPrivateKey(const std::filesystem::path& file);
    // What MANIFEST.sig holds for that manifest text.
    static std::string Signature(const std::string& privateKey, std::string_view manifest);
    static std::filesystem::path SignatureOf(const std::filesystem::path& manifest);
};

}  // namespace host::gamepack
