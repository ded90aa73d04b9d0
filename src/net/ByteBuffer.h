#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/object/TypeInfo.h"

namespace host {

// A sequential binary writer, or reader over given bytes, for socket
// payloads. Integers are little-endian, floats and doubles big-endian,
// strings a 2-byte little-endian byte count and their UTF-8 bytes. Byte
// arrays are byte strings. Reading from a writer, writing to a reader,
// reading past the end and any use after Close throw std::logic_error or
// std::out_of_range, which scripts see as errors.
class ByteBuffer : public platform::Object {
    HOST_OBJECT(ByteBuffer, platform::Object)

public:
    ByteBuffer() = default;  // a writer
    explicit ByteBuffer(std::string data) : mBytes(std::move(data)), mMode(Mode::Reader) {}
    // ByteBuffer.New() and ByteBuffer.New(data) for scripts: none gives a writer.
    static std::shared_ptr<ByteBuffer> New(std::optional<std::string> data);

    void WriteByte(std::uint8_t v);
    void WriteShort(std::uint16_t v);
    void WriteInt(std::int32_t v);
    void WriteLong(std::int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // The count is stored modulo 65536.
    void WriteString(std::string_view v);
    // The bytes as they are, without a length.
    void WriteBytes(std::string_view v);
    void WriteBuffer(std::string_view v) { WriteBytes(v); }

    std::uint8_t ReadByte();
    std::uint16_t ReadShort();
    std::int32_t ReadInt();
    std::int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    // Everything that remains.
    std::string ReadBytes();
    std::string ReadBuffer() { return ReadBytes(); }

    // A copy of everything written.
    std::string ToBytes() const;
    // The number of bytes written, or of a reader's whole array.
    std::size_t Length() const { return mBytes.size(); }
    // Writes go straight to the bytes: nothing is held back.
    void Flush() const { Open(); }
    void Close();

private:
    enum class Mode { Writer, Reader, Closed };

    void Open() const;
    std::string& Writable();
    // The next size bytes, which the read position then passes.
    const char* Take(std::size_t size);
    template <class T>
    void Put(T value);
    template <class T>
    T Get();

    std::string mBytes;
    std::size_t mPosition = 0;  // of a reader
    Mode mMode = Mode::Writer;
};

}  // namespace host
