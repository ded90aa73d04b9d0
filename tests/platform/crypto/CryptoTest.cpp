#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Strings.h"
#include "platform/crypto/Ed25519.h"
#include "platform/crypto/Md5.h"

namespace host::platform {
namespace {

TEST(Md5, PiecesGiveTheDigestOfTheWhole) {
    struct Case {
        std::string text, digest;
    };
    // The test suite of the MD5 definition.
    for (const auto& [text, digest] : std::vector<Case>{
             {"", "d41d8cd98f00b204e9800998ecf8427e"},
             {"a", "0cc175b9c0f1b6a831c399e269772661"},
             {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
             {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
              "57edf4a22be3c955ac49da2e2107b67a"},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Md5::Of(text), digest);
        Md5 pieces;
        for (std::size_t at = 0; at < text.size(); at += 7) pieces.Update(std::string_view(text).substr(at, 7));
        EXPECT_EQ(pieces.Finish(), digest);
        EXPECT_EQ(pieces.Finish(), Md5::Of("")) << "a finished digest starts over";
    }
}

TEST(Hex, RoundTripsAndRefusesWhatIsNotHex) {
    const std::string bytes("\x00\x7f\x80\xff", 4);
    EXPECT_EQ(ToHex(bytes), "007f80ff");
    EXPECT_EQ(FromHex("007F80fF"), bytes);
    for (const char* bad : {"0", "0g", "zz", " 00"}) EXPECT_FALSE(FromHex(bad)) << bad;
    EXPECT_EQ(FromHex(""), "");
}

TEST(Ed25519, SignsAndVerifiesTheStandardTestVector) {
    // The first test vector of the Ed25519 definition: an empty message.
    const auto privateKey = *FromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const auto publicKey = *FromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const auto signature = *FromHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
        "24655141438e7a100b");
    EXPECT_EQ(Ed25519::Sign(privateKey, ""), signature);
    EXPECT_TRUE(Ed25519::Verify(publicKey, "", signature));
}

TEST(Ed25519, RefusesEveryKindOfMismatch) {
    const auto keys = Ed25519::Generate();
    const auto other = Ed25519::Generate();
    const std::string message = "a.ab|0cc175b9c0f1b6a831c399e269772661|1\n";
    const auto signature = Ed25519::Sign(keys.privateKey, message);
    ASSERT_EQ(keys.publicKey.size(), Ed25519::kKeySize);
    ASSERT_EQ(signature.size(), Ed25519::kSignatureSize);
    EXPECT_TRUE(Ed25519::Verify(keys.publicKey, message, signature));

    std::string flipped = signature;
    flipped[10] ^= 1;
    std::string changed = message;
    changed[0] = 'b';
    EXPECT_FALSE(Ed25519::Verify(keys.publicKey, message, flipped));
    EXPECT_FALSE(Ed25519::Verify(keys.publicKey, changed, signature));
    EXPECT_FALSE(Ed25519::Verify(other.publicKey, message, signature));
    EXPECT_FALSE(Ed25519::Verify(keys.publicKey, message, signature.substr(1)));
    EXPECT_FALSE(Ed25519::Verify(keys.publicKey.substr(1), message, signature));
    EXPECT_FALSE(Ed25519::Verify("", message, ""));
    EXPECT_THROW(Ed25519::Sign("short", message), std::invalid_argument);
}

}  // namespace
}  // namespace host::platform
