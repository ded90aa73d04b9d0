#include "Signing.h"

#include <sys/stat.h>

#include "OutputFile.h"
#include "UsageError.h"
#include "platform/base/Files.h"
#include "platform/base/Strings.h"
#include "platform/crypto/Ed25519.h"

namespace host::gamepack {

using platform::Ed25519;

std::string Signing::MakeKeyPair(const std::filesystem::path& name) {
    const auto keys = Ed25519::Generate();
    const std::filesystem::path privateFile = name.string() + ".key", publicFile = name.string() + ".pub";
    if (std::filesystem::exists(privateFile))
        throw UsageError(privateFile.string() + " exists; a key pair is never overwritten");
    {
        // Nobody else may read the private key, not even while it is written,
        // nor list a key folder made for it.
        struct OwnerOnly {
            mode_t previous = ::umask(077);
            ~OwnerOnly() { ::umask(previous); }
        } ownerOnly;
        if (privateFile.has_parent_path()) std::filesystem::create_directories(privateFile.parent_path());
        OutputFile::Replace(privateFile, platform::ToHex(keys.privateKey) + "\n");
    }
    const std::string publicKey = platform::ToHex(keys.publicKey);
    OutputFile::Replace(publicFile, publicKey + "\n");
    return publicKey;
}

std::string Signing::ReadPrivateKey(const std::filesystem::path& file) {
    const auto key = platform::FromHex(platform::TrimBlanks(platform::ReadWholeFile(file)));
    if (!key || key->size() != Ed25519::kKeySize)
        throw UsageError(file.string() + ": not a private key made by gamepack keygen (64 hexadecimal digits)");
    return *key;
}

std::string Signing::Signature(const std::string& privateKey, std::string_view manifest) {
    return platform::ToHex(Ed25519::Sign(privateKey, manifest)) + "\n";
}

std::filesystem::path Signing::SignatureOf(const std::filesystem::path& manifest) { return manifest.string() + ".sig"; }

}  // namespace host::gamepack
