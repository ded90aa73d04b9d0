#include "platform/sproto/SprotoWire.h"

#include <algorithm>
#include <limits>

namespace host::platform::sproto {
namespace {

constexpr size_t kMaxEntries = 0xffff;
constexpr int64_t kMaxSkip = 0x8000;  // the tags one odd entry skips at most
constexpr size_t kWord = 8;
constexpr size_t kMaxRunWords = 256;  // a count byte N stands for N + 1 words

void AppendUint16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

uint16_t ReadUint16(const char* bytes) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8);
}

[[noreturn]] void Truncated(const char* what) { throw SprotoError(std::string("truncated message: ") + what); }

}  // namespace

void StructWriter::Entry(int tag, uint16_t entry) {
    if (tag <= mLastTag) throw SprotoError("fields out of tag order");
    for (int64_t gap = tag - mLastTag - 1; gap > 0;) {
        const int64_t skip = std::min(gap, kMaxSkip);
        mEntries.push_back(static_cast<uint16_t>(2 * skip - 1));
        gap -= skip;
    }
    mEntries.push_back(entry);
    mLastTag = tag;
    if (mEntries.size() > kMaxEntries) throw SprotoError("too many fields in one struct");
}

void StructWriter::Small(int tag, int64_t value) { Entry(tag, static_cast<uint16_t>((value + 1) * 2)); }

void StructWriter::Data(int tag, std::string_view bytes) {
    Entry(tag, 0);
    AppendBlock(mData, bytes);
}

void StructWriter::Integer(int tag, int64_t value) {
    if (value >= 0 && value <= kMaxSmallValue) return Small(tag, value);
    std::string bytes;
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        AppendUint32(bytes, static_cast<uint32_t>(value));
    else
        AppendUint64(bytes, static_cast<uint64_t>(value));
    Data(tag, bytes);
}

std::string StructWriter::Finish() const {
    std::string out;
    out.reserve(2 + 2 * mEntries.size() + mData.size());
    AppendUint16(out, static_cast<uint16_t>(mEntries.size()));
    for (uint16_t entry : mEntries) AppendUint16(out, entry);
    return out += mData;
}

StructReader::StructReader(std::string_view bytes) : mBytes(bytes) {
    if (bytes.size() < 2) Truncated("no struct header");
    mEntryCount = ReadUint16(bytes.data());
    mData = 2 + 2 * mEntryCount;
    if (mData > bytes.size()) Truncated("field entries past the end");
}

bool StructReader::Next(WireField& field) {
    while (mEntry < mEntryCount) {
        const uint16_t entry = ReadUint16(mBytes.data() + 2 + 2 * mEntry++);
        if (entry & 1) {
            mTag += (entry + 1) / 2;
            continue;
        }
        field.tag = ++mTag;
        field.inData = entry == 0;
        field.value = entry / 2 - 1;
        if (field.inData) {
            std::string_view rest = mBytes.substr(mData);
            field.data = TakeBlock(rest);
            mData = mBytes.size() - rest.size();
        }
        return true;
    }
    return false;
}

int64_t ReadInteger(const WireField& field) {
    if (!field.inData) return field.value;
    if (field.data.size() == 4) return static_cast<int32_t>(ReadUint32(field.data.data()));
    if (field.data.size() == 8) return static_cast<int64_t>(ReadUint64(field.data.data()));
    throw SprotoError("malformed message: an integer of " + std::to_string(field.data.size()) + " bytes");
}

void AppendUint32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
}

void AppendUint64(std::string& out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
}

uint32_t ReadUint32(const char* bytes) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return value;
}

uint64_t ReadUint64(const char* bytes) { return ReadUint32(bytes) | uint64_t{ReadUint32(bytes + 4)} << 32; }

void AppendBlock(std::string& out, std::string_view bytes) {
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) throw SprotoError("a value of 4 GiB or more");
    AppendUint32(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

std::string_view TakeBlock(std::string_view& bytes) {
    if (bytes.size() < 4) Truncated("no length of a value");
    const size_t length = ReadUint32(bytes.data());
    if (length > bytes.size() - 4) Truncated("a value past the end");
    const std::string_view block = bytes.substr(4, length);
    bytes.remove_prefix(4 + length);
    return block;
}

std::string Pack(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 128 + 2);
    size_t runAt = 0;     // where the open run's count byte is
    size_t runWords = 0;  // 0: no run open
    for (size_t at = 0; at < bytes.size(); at += kWord) {
        char word[kWord] = {};
        std::copy_n(bytes.data() + at, std::min(kWord, bytes.size() - at), word);
        const auto nonZero = static_cast<size_t>(std::count_if(word, word + kWord, [](char c) { return c != 0; }));
        // A word of 6 or 7 non-zero bytes costs as much in a run as apart, and
        // keeps the run going; a full word starts one.
        if (runWords > 0 && runWords < kMaxRunWords && nonZero >= 6) {
            out.append(word, kWord);
            out[runAt] = static_cast<char>(runWords++);
            continue;
        }
        runWords = 0;
        if (nonZero == kWord) {
            out += '\xff';
            runAt = out.size();
            out += '\0';
            out.append(word, kWord);
            runWords = 1;
            continue;
        }
        unsigned char mask = 0;
        for (size_t i = 0; i < kWord; ++i)
            if (word[i] != 0) mask |= static_cast<unsigned char>(1u << i);
        out += static_cast<char>(mask);
        for (char c : word)
            if (c != 0) out += c;
    }
    return out;
}

std::string Unpack(std::string_view packed) {
    std::string out;
    out.reserve(packed.size() * 2);
    for (size_t at = 0; at < packed.size();) {
        const auto mask = static_cast<unsigned char>(packed[at++]);
        if (mask == 0xff) {
            if (at == packed.size()) throw SprotoError("truncated packed message: no run length");
            const size_t length = (static_cast<unsigned char>(packed[at++]) + 1) * kWord;
            if (length > packed.size() - at) throw SprotoError("truncated packed message: a run past the end");
            out.append(packed.substr(at, length));
            at += length;
            continue;
        }
        for (unsigned bit = 0; bit < kWord; ++bit) {
            if (!(mask & 1u << bit)) {
                out += '\0';
            } else if (at == packed.size()) {
                throw SprotoError("truncated packed message: a word past the end");
            } else {
                out += packed[at++];
            }
        }
    }
    return out;
}

}  // namespace host::platform::sproto
