#include "net/Converter.h"

#include <bit>

#include "platform/lua/TypeBuilder.h"

namespace host {
namespace {

template <class T>
T Reversed(T value) {
    if constexpr (sizeof(T) == 2)
        return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<std::uint16_t>(value)));
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
    else
        return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<std::uint64_t>(value)));
}

template <class T>
T BigEndian(T value) {
    return std::endian::native == std::endian::little ? Reversed(value) : value;
}

template <class T>
T LittleEndian(T value) {
    return std::endian::native == std::endian::little ? value : Reversed(value);
}

}  // namespace

// Scripts hold integers as numbers, which cannot tell the widths apart:
// they get the 32-bit signed forms.
HOST_DESCRIBE_STATIC(Converter) {
    type.Static<static_cast<std::int32_t (*)(std::int32_t)>(&Converter::GetBigEndian)>("GetBigEndian")
        .Static<static_cast<std::int32_t (*)(std::int32_t)>(&Converter::GetLittleEndian)>("GetLittleEndian");
}

std::int32_t Converter::GetBigEndian(std::int32_t value) { return BigEndian(value); }
std::uint16_t Converter::GetBigEndian(std::uint16_t value) { return BigEndian(value); }
std::uint32_t Converter::GetBigEndian(std::uint32_t value) { return BigEndian(value); }
std::int64_t Converter::GetBigEndian(std::int64_t value) { return BigEndian(value); }
double Converter::GetBigEndian(double value) { return BigEndian(value); }

std::int32_t Converter::GetLittleEndian(std::int32_t value) { return LittleEndian(value); }
std::uint32_t Converter::GetLittleEndian(std::uint32_t value) { return LittleEndian(value); }
std::uint16_t Converter::GetLittleEndian(std::uint16_t value) { return LittleEndian(value); }
double Converter::GetLittleEndian(double value) { return LittleEndian(value); }

}  // namespace host
