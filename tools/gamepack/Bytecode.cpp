#include "Bytecode.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace host::gamepack {
namespace {

// The dump format of LuaJIT 2.1 (lj_bcdump.h): a header, then prototypes,
// each preceded by its length, until a length of 0.
constexpr unsigned kStripped = 0x02;  // BCDUMP_F_STRIP
enum KgcKind : std::uint32_t { kChild, kTable, kI64, kU64, kComplex, kString };
enum KtabKind : std::uint32_t { kNil, kFalse, kTrue, kInt, kNum, kKtabString };

class Reader {
public:
    explicit Reader(std::string_view bytes) : mBytes(bytes) {}

    bool AtEnd() const { return mAt == mBytes.size(); }
    std::size_t At() const { return mAt; }

    std::uint8_t Byte() {
        Need(1);
        return static_cast<std::uint8_t>(mBytes[mAt++]);
    }
    std::uint32_t Uleb128() {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = Byte();
            if (shift > 28) Malformed();
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (byte < 0x80) break;
        }
        if (value > UINT32_MAX) Malformed();
        return static_cast<std::uint32_t>(value);
    }
    std::string_view Take(std::size_t size) {
        Need(size);
        const auto taken = mBytes.substr(mAt, size);
        mAt += size;
        return taken;
    }
    std::string_view Since(std::size_t start) const { return mBytes.substr(start, mAt - start); }

    [[noreturn]] static void Malformed() { throw std::runtime_error("not LuaJIT bytecode, or of another version"); }

private:
    void Need(std::size_t size) const {
        if (mBytes.size() - mAt < size) Malformed();
    }

    std::string_view mBytes;
    std::size_t mAt = 0;
};

void WriteUleb128(std::string& out, std::uint32_t value) {
    for (; value >= 0x80; value >>= 7) out += static_cast<char>((value & 0x7f) | 0x80);
    out += static_cast<char>(value);
}

// One key or value of a table constant, as its bytes.
std::string_view KtabEntry(Reader& in) {
    const std::size_t start = in.At();
    const std::uint32_t kind = in.Uleb128();
    if (kind >= kKtabString)
        in.Take(kind - kKtabString);
    else if (kind == kInt)
        in.Uleb128();
    else if (kind == kNum)
        in.Uleb128(), in.Uleb128();
    return in.Since(start);
}

// A table constant after its kind: the array part as it is, the keyed part sorted.
void CopyTable(Reader& in, std::string& out) {
    const std::uint32_t arrayCount = in.Uleb128(), hashCount = in.Uleb128();
    WriteUleb128(out, arrayCount);
    WriteUleb128(out, hashCount);
    for (std::uint32_t i = 0; i < arrayCount; ++i) out += KtabEntry(in);
    std::vector<std::pair<std::string_view, std::string_view>> entries;
    entries.reserve(hashCount);
    for (std::uint32_t i = 0; i < hashCount; ++i) {
        const auto key = KtabEntry(in);
        entries.emplace_back(key, KtabEntry(in));
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& [key, value] : entries) (out += key) += value;
}

std::string CopyPrototype(std::string_view bytes, bool stripped) {
    Reader in(bytes);
    std::string out;
    const std::size_t start = in.At();
    in.Take(4);  // flags, parameters, frame size, upvalue count
    const std::uint8_t upvalues = static_cast<std::uint8_t>(bytes[3]);
    const std::uint32_t gcConstants = in.Uleb128();
    in.Uleb128();  // numeric constants
    const std::uint32_t instructions = in.Uleb128();
    if (!stripped && in.Uleb128() != 0) in.Uleb128(), in.Uleb128();  // debug size, first line, line count
    in.Take(std::size_t{instructions} * 4 + std::size_t{upvalues} * 2);
    out += in.Since(start);
    for (std::uint32_t i = 0; i < gcConstants; ++i) {
        const std::size_t constant = in.At();
        const std::uint32_t kind = in.Uleb128();
        if (kind == kTable) {
            out += in.Since(constant);
            CopyTable(in, out);
            continue;
        }
        if (kind >= kString)
            in.Take(kind - kString);
        else if (kind == kI64 || kind == kU64)
            in.Uleb128(), in.Uleb128();
        else if (kind == kComplex)
            in.Uleb128(), in.Uleb128(), in.Uleb128(), in.Uleb128();
        out += in.Since(constant);
    }
    out += bytes.substr(in.At());  // numeric constants and debug information keep their order
    return out;
}

}  // namespace

std::string Bytecode::Canonical(std::string_view dump) {
    Reader in(dump);
    if (in.Take(3) != "\x1bLJ") Reader::Malformed();
    in.Byte();  // version
    const std::uint32_t flags = in.Uleb128();
    if (!(flags & kStripped)) in.Take(in.Uleb128());  // chunk name
    std::string out(in.Since(0));
    for (;;) {
        const std::uint32_t length = in.Uleb128();
        if (length == 0) break;
        const std::string prototype = CopyPrototype(in.Take(length), flags & kStripped);
        if (prototype.size() != length) Reader::Malformed();
        WriteUleb128(out, length);
        out += prototype;
    }
    if (!in.AtEnd()) Reader::Malformed();
    out += '\0';
    return out;
}

}  // namespace host::gamepack
