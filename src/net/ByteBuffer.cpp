#include "net/ByteBuffer.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "net/Converter.h"
#include "platform/lua/TypeBuilder.h"

namespace host::platform::lua {

// A buffer a script makes belongs to the script value.
template <>
struct Stack<std::shared_ptr<ByteBuffer>> {
    static std::string ScriptName() { return "ByteBuffer"; }
    static void Push(lua_State* L, std::shared_ptr<ByteBuffer> buffer) { PushOwned(L, std::move(buffer)); }
};

}  // namespace host::platform::lua

namespace host {

HOST_DESCRIBE(ByteBuffer) {
    type.Static<&ByteBuffer::New>("New")
        .Method<&ByteBuffer::WriteByte>("WriteByte")
        .Method<&ByteBuffer::WriteShort>("WriteShort")
        .Method<&ByteBuffer::WriteInt>("WriteInt")
        .Method<&ByteBuffer::WriteLong>("WriteLong")
        .Method<&ByteBuffer::WriteFloat>("WriteFloat")
        .Method<&ByteBuffer::WriteDouble>("WriteDouble")
        .Method<&ByteBuffer::WriteString>("WriteString")
        .Method<&ByteBuffer::WriteBytes>("WriteBytes")
        .Method<&ByteBuffer::WriteBuffer>("WriteBuffer")
        .Method<&ByteBuffer::ReadByte>("ReadByte")
        .Method<&ByteBuffer::ReadShort>("ReadShort")
        .Method<&ByteBuffer::ReadInt>("ReadInt")
        .Method<&ByteBuffer::ReadLong>("ReadLong")
        .Method<&ByteBuffer::ReadFloat>("ReadFloat")
        .Method<&ByteBuffer::ReadDouble>("ReadDouble")
        .Method<&ByteBuffer::ReadString>("ReadString")
        .Method<&ByteBuffer::ReadBytes>("ReadBytes")
        .Method<&ByteBuffer::ReadBuffer>("ReadBuffer")
        .Method<&ByteBuffer::ToBytes>("ToBytes")
        .Method<&ByteBuffer::Flush>("Flush")
        .Method<&ByteBuffer::Close>("Close");
}

std::shared_ptr<ByteBuffer> ByteBuffer::New(std::optional<std::string> data) {
    return data ? std::make_shared<ByteBuffer>(std::move(*data)) : std::make_shared<ByteBuffer>();
}

void ByteBuffer::Open() const {
    if (mMode == Mode::Closed) throw std::logic_error("ByteBuffer: the buffer is closed");
}

std::string& ByteBuffer::Writable() {
    Open();
    if (mMode != Mode::Writer) throw std::logic_error("ByteBuffer: a buffer made from bytes cannot be written");
    return mBytes;
}

const char* ByteBuffer::Take(std::size_t size) {
    Open();
    if (mMode != Mode::Reader) throw std::logic_error("ByteBuffer: a buffer being written cannot be read");
    if (mBytes.size() - mPosition < size)
        throw std::out_of_range("ByteBuffer: reading " + std::to_string(size) + " bytes with " +
                                std::to_string(mBytes.size() - mPosition) + " left");
    const char* at = mBytes.data() + mPosition;
    mPosition += size;
    return at;
}

// Integers go in the device's order, which the peers take for little-endian.
template <class T>
void ByteBuffer::Put(T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    Writable().append(bytes, sizeof(T));
}

template <class T>
T ByteBuffer::Get() {
    T value;
    std::memcpy(&value, Take(sizeof(T)), sizeof(T));
    return value;
}

void ByteBuffer::WriteByte(std::uint8_t v) { Put(v); }
void ByteBuffer::WriteShort(std::uint16_t v) { Put(v); }
void ByteBuffer::WriteInt(std::int32_t v) { Put(v); }
void ByteBuffer::WriteLong(std::int64_t v) { Put(v); }
// Floating-point numbers are reversed relative to the device: big-endian.
void ByteBuffer::WriteFloat(float v) { Put(Converter::GetBigEndian(std::bit_cast<std::uint32_t>(v))); }
void ByteBuffer::WriteDouble(double v) { Put(Converter::GetBigEndian(v)); }

void ByteBuffer::WriteString(std::string_view v) {
    Put(static_cast<std::uint16_t>(v.size()));
    WriteBytes(v);
}

void ByteBuffer::WriteBytes(std::string_view v) { Writable().append(v); }

std::uint8_t ByteBuffer::ReadByte() { return Get<std::uint8_t>(); }
std::uint16_t ByteBuffer::ReadShort() { return Get<std::uint16_t>(); }
std::int32_t ByteBuffer::ReadInt() { return Get<std::int32_t>(); }
std::int64_t ByteBuffer::ReadLong() { return Get<std::int64_t>(); }
float ByteBuffer::ReadFloat() { return std::bit_cast<float>(Converter::GetBigEndian(Get<std::uint32_t>())); }
double ByteBuffer::ReadDouble() { return Converter::GetBigEndian(Get<double>()); }

std::string ByteBuffer::ReadString() {
    const std::uint16_t size = Get<std::uint16_t>();
    return std::string(Take(size), size);
}

std::string ByteBuffer::ReadBytes() {
    Take(0);  // a reader, open
    std::string rest = mBytes.substr(mPosition);
    mPosition = mBytes.size();
    return rest;
}

std::string ByteBuffer::ToBytes() const {
    Open();
    return mBytes;
}

void ByteBuffer::Close() {
    mMode = Mode::Closed;
    mBytes = std::string();
}

}  // namespace host
