#include "util/AesTool.h"

#include "util/CipherError.h"

#include <gtest/gtest.h>

#include <random>

namespace host {
namespace {

using namespace std::string_literals;

std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(generator());
    return bytes;
}

// Runs bytes through a transform in chunks of the given size.
std::string Stream(CipherTransform transform, std::string_view bytes, std::size_t chunk) {
    std::string out;
    std::string buffer(chunk + CipherTransform::BlockSize, '\0');
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        out.append(buffer.data(), transform.Update(bytes.substr(at, chunk), buffer));
    out.append(buffer.data(), transform.Final(buffer));
    return out;
}

const std::string password = "a pass phrase of thirty-three ch";

// FIPS 197, Appendix C.3. The pass phrase whose 32 characters are the code
// points 0 to 31 formats to itself, so its UTF-8 bytes are the key 00 01 .. 1f.
TEST(AesTool, EnciphersTheAes256KnownAnswer) {
    std::string phrase;
    for (char c = 0; c < 32; ++c) phrase += c;
    ASSERT_EQ(AesTool::FmtPassword(phrase), phrase);
    auto plain = FromHex("00112233445566778899aabbccddeeff");
    auto cipher = FromHex("8ea2b7ca516745bfeafc49904b496089");

    auto whole = AesTool::Encrypt(plain, phrase);
    ASSERT_EQ(whole.size(), 32u);
    EXPECT_EQ(whole.substr(0, 16), cipher);
    EXPECT_EQ(AesTool::Decrypt(whole, phrase), plain);

    CipherTransform raw(CipherTransform::Direction::Encipher, phrase);
    std::string out(32, '\0');
    EXPECT_EQ(raw.Update(plain, out), 16u);
    EXPECT_EQ(out.substr(0, 16), cipher);
}

TEST(AesTool, PadsWithOneToSixteenBytesOfThePadLength) {
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u}) {
        auto cipher = AesTool::Encrypt(std::string(n, 'p'), password);
        EXPECT_EQ(cipher.size(), 16 * (n / 16 + 1)) << n;
    }
    // In ECB each block is enciphered on its own, so the last block of the
    // cipher text shows the padding: n bytes pad like the same bytes followed
    // by the pad bytes themselves.
    auto fullPad = AesTool::Encrypt(std::string(16, '\x10'), password);
    EXPECT_EQ(AesTool::Encrypt("", password), fullPad.substr(16));
    EXPECT_EQ(fullPad.substr(0, 16), fullPad.substr(16));
    EXPECT_EQ(AesTool::Encrypt(std::string(15, 'p'), password),
              AesTool::Encrypt(std::string(15, 'p') + '\x01', password).substr(0, 16));
    EXPECT_EQ(AesTool::Encrypt(std::string(17, 'p'), password).substr(16),
              AesTool::Encrypt("p"s + std::string(15, '\x0f'), password).substr(0, 16));
}

TEST(AesTool, RoundTripsWholeAndInChunksOfAnySize) {
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 33u, 1000u, 65537u}) {
        auto plain = RandomBytes(n, static_cast<unsigned>(n));
        auto cipher = AesTool::Encrypt(plain, password);
        EXPECT_EQ(AesTool::Decrypt(cipher, password), plain) << n;
        for (std::size_t chunk : {1u, 3u, 7u, 16u, 17u, 4096u}) {
            EXPECT_EQ(Stream(AesTool::CreateEncryptor(password), plain, chunk), cipher) << n << "/" << chunk;
            EXPECT_EQ(Stream(AesTool::CreateDecryptor(password), cipher, chunk), plain) << n << "/" << chunk;
        }
    }
}

TEST(AesTool, TransformsGiveOutputAsBlocksComplete) {
    std::string out(64, '\0');
    auto encryptor = AesTool::CreateEncryptor(password);
    EXPECT_EQ(encryptor.Update(std::string(5, 'a'), out), 0u);
    EXPECT_EQ(encryptor.Update(std::string(11, 'a'), out), 16u);
    EXPECT_EQ(encryptor.Final(out), 16u);

    // The decipherer keeps the last block back until Final strips its padding.
    auto cipher = AesTool::Encrypt(std::string(20, 'a'), password);
    auto decryptor = AesTool::CreateDecryptor(password);
    EXPECT_EQ(decryptor.Update(cipher.substr(0, 16), out), 0u);
    EXPECT_EQ(decryptor.Update(cipher.substr(16), out), 16u);
    EXPECT_EQ(decryptor.Final(out), 4u);

    EXPECT_THROW(AesTool::CreateEncryptor(password).Update(std::string(20, 'a'), std::span(out).first(35)),
                 std::invalid_argument);
}

TEST(AesTool, RejectsCipherTextOfPartialBlocks) {
    auto cipher = AesTool::Encrypt("some text", password);
    for (auto bad : {cipher.substr(0, 15), cipher + "x", ""s}) {
        try {
            AesTool::Decrypt(bad, password);
            FAIL() << bad.size();
        } catch (const CipherError& error) {
            if (bad.empty()) EXPECT_STREQ(error.what(), "bad padding: wrong pass phrase or damaged data");
            else EXPECT_NE(std::string(error.what()).find("whole number of 16-byte blocks"), std::string::npos);
        }
    }
}

TEST(AesTool, RejectsBadPadding) {
    auto cipher = AesTool::Encrypt("some text", password);
    auto damaged = cipher;
    damaged.back() ^= 1;
    EXPECT_THROW(AesTool::Decrypt(damaged, password), CipherError);
    EXPECT_THROW(AesTool::Decrypt(cipher, "another pass phrase"), CipherError);
}

TEST(AesTool, FormatsPassPhrasesToThirtyTwoUnits) {
    EXPECT_EQ(AesTool::FmtPassword("abc"), "abc" + std::string(29, 'X'));
    EXPECT_EQ(AesTool::FmtPassword(""), std::string(32, 'X'));
    EXPECT_EQ(AesTool::FmtPassword(std::string(33, 'k')), std::string(32, 'k'));
    EXPECT_EQ(AesTool::FmtPassword(std::string(32, 'k')), std::string(32, 'k'));
    // Units, not bytes: é is one unit of two bytes; the emoji two units.
    EXPECT_EQ(AesTool::FmtPassword("\u00e9" + std::string(40, 'k')), "\u00e9" + std::string(31, 'k'));
    EXPECT_EQ(AesTool::FmtPassword("\U0001F600"), "\U0001F600" + std::string(30, 'X'));
    // A cut through the pair keeps its first half, which UTF-8 writes as U+FFFD.
    EXPECT_EQ(AesTool::FmtPassword(std::string(31, 'k') + "\U0001F600"), std::string(31, 'k') + "\uFFFD");
}

TEST(AesTool, PassPhrasesGiveTheSameKeyWhenTheirFormatsMatch) {
    auto plain = "the same key"s;
    std::string base(32, 'k');
    EXPECT_EQ(AesTool::Encrypt(plain, base + "one"), AesTool::Encrypt(plain, base + "two"));
    std::string short31(31, 'k');
    EXPECT_EQ(AesTool::Encrypt(plain, short31), AesTool::Encrypt(plain, short31 + "X"));
    EXPECT_EQ(AesTool::Encrypt(plain, ""), AesTool::Encrypt(plain, std::string(32, 'X')));
    EXPECT_NE(AesTool::Encrypt(plain, short31 + "a"), AesTool::Encrypt(plain, short31 + "b"));
}

TEST(AesTool, NonAsciiInTheFirstThirtyTwoMakesAnUnusableKey) {
    EXPECT_THROW(AesTool::CreateEncryptor("caf\u00e9"), CipherError);
    EXPECT_THROW(AesTool::Decrypt(std::string(16, 'x'), "caf\u00e9"), CipherError);
    auto plain = "fine"s;
    std::string base(32, 'k');
    EXPECT_EQ(AesTool::Decrypt(AesTool::Encrypt(plain, base + "\u00e9"), base), plain);
}

}  // namespace
}  // namespace host
