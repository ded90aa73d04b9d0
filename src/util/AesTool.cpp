#include "util/AesTool.h"

#include "util/Utf16.h"

#include <sys/mman.h>

#include <cstdint>

namespace host {
namespace {

// A zeroed string of size bytes. Faulting a fresh multi-megabyte buffer in
// 4 KiB at a time costs several times the deciphering done in it, so the
// 2 MiB pages it spans are offered to the kernel as huge pages first.
std::string ZeroedBuffer(std::size_t size) {
    std::string buffer;
    buffer.reserve(size);
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    auto begin = (start + huge - 1) & ~(huge - 1);
    auto end = (start + size) & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    buffer.resize(size);
    return buffer;
}

std::string RunWhole(CipherTransform transform, std::string_view bytes) {
    auto out = ZeroedBuffer(bytes.size() + CipherTransform::BlockSize);
    auto written = transform.Update(bytes, out);
    written += transform.Final(std::span(out).subspan(written));
    out.resize(written);
    return out;
}

}  // namespace

std::string AesTool::FmtPassword(std::string_view s) {
    auto prefix = Utf16::PrefixOf(s, AESKeyLength);
    std::string formatted(s.substr(0, prefix.bytes));
    if (prefix.splitsPair) {
        // The cut keeps only the first half of a surrogate pair, which UTF-8
        // writes as the replacement character.
        formatted += "\xEF\xBF\xBD";
        ++prefix.units;
    }
    formatted.append(AESKeyLength - prefix.units, static_cast<char>(AESFillChar));
    return formatted;
}

CipherTransform AesTool::CreateEncryptor(std::string_view password) {
    return CipherTransform(CipherTransform::Direction::Encipher, FmtPassword(password));
}

CipherTransform AesTool::CreateDecryptor(std::string_view password) {
    return CipherTransform(CipherTransform::Direction::Decipher, FmtPassword(password));
}

std::string AesTool::Encrypt(std::string_view bytes, std::string_view password) {
    return RunWhole(CreateEncryptor(password), bytes);
}

std::string AesTool::Decrypt(std::string_view bytes, std::string_view password) {
    return RunWhole(CreateDecryptor(password), bytes);
}

}  // namespace host
