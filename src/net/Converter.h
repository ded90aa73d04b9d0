#pragma once

#include <cstdint>

namespace host {

// Byte-order conversions: GetBigEndian gives a value's big-endian form on a
// little-endian device (its bytes reversed) and the value itself on a
// big-endian one; GetLittleEndian the other way round.
class Converter {
public:
    static std::int32_t GetBigEndian(std::int32_t value);
    static std::uint16_t GetBigEndian(std::uint16_t value);
    static std::uint32_t GetBigEndian(std::uint32_t value);
    static std::int64_t GetBigEndian(std::int64_t value);
    static double GetBigEndian(double value);

    static std::int32_t GetLittleEndian(std::int32_t value);
    static std::uint32_t GetLittleEndian(std::uint32_t value);
    static std::uint16_t GetLittleEndian(std::uint16_t value);
    static double GetLittleEndian(double value);
};

}  // namespace host
