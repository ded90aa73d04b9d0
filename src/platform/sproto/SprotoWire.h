#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The wire form of a message: a struct is a header (the number of field
// entries), one 16-bit entry per field in ascending tag order, then the data
// part, a 32-bit length and the bytes for every field whose entry is 0.
// An entry n is 0 for a value in the data part, even for the small value
// n / 2 - 1, odd for a skip of (n + 1) / 2 tags. All numbers are little endian.
namespace host::platform::sproto {

// A malformed schema or message, or a value that has no wire form.
class SprotoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest value an entry carries itself.
constexpr int64_t kMaxSmallValue = 0x7ffe;

// Builds one struct; fields come in ascending tag order.
class StructWriter {
public:
    void Small(int tag, int64_t value);  // 0 <= value <= kMaxSmallValue
    void Data(int tag, std::string_view bytes);
    // A small integer in its entry, any other in the data part (4 bytes when it fits 32 bits, else 8).
    void Integer(int tag, int64_t value);
    std::string Finish() const;

private:
    void Entry(int tag, uint16_t entry);

    std::vector<uint16_t> mEntries;
    std::string mData;
    int mLastTag = -1;
};

// One field of a struct being read: a small value, or the bytes of its data.
struct WireField {
    int64_t tag = -1;
    bool inData = false;
    int64_t value = 0;
    std::string_view data;
};

// Reads the fields of one struct, checking every length against the bytes given.
class StructReader {
public:
    explicit StructReader(std::string_view bytes);
    // The next field; false after the last one.
    bool Next(WireField& field);
    // Bytes the struct took: header, entries and the data of the fields read so far.
    size_t Used() const { return mData; }

private:
    std::string_view mBytes;
    size_t mEntryCount;
    size_t mEntry = 0;
    size_t mData;
    int64_t mTag = -1;
};

// The integer of a field: its small value, or 4 or 8 bytes of data.
int64_t ReadInteger(const WireField& field);

void AppendUint32(std::string& out, uint32_t value);
void AppendUint64(std::string& out, uint64_t value);
uint32_t ReadUint32(const char* bytes);
uint64_t ReadUint64(const char* bytes);
// Appends the 32-bit length of `bytes`, then the bytes.
void AppendBlock(std::string& out, std::string_view bytes);
// Takes a 32-bit length and that many bytes from the front of `bytes`.
std::string_view TakeBlock(std::string_view& bytes);

// The 0-pack: every 8 bytes (the last ones padded with zeros) become a bit
// mask of their non-zero bytes followed by those bytes; a mask of 0xff is
// followed by a count N and (N + 1) * 8 bytes copied as they are, which
// carry runs of mostly non-zero words.
std::string Pack(std::string_view bytes);
std::string Unpack(std::string_view packed);

}  // namespace host::platform::sproto
