#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace host {

// Small operations shared by the host and the scripts.
class Util {
public:
    // A value as the scripts pass it: nil, a boolean, a number or a string.
    // Script numbers arrive as doubles; host callers may pass exact integers.
    using Value = std::variant<std::monostate, bool, double, std::int64_t, std::string>;

    // Numeric conversions. Fractions round to the nearest integer, halves to
    // even; numeric text is parsed; true and false are 1 and 0. Anything else
    // throws std::invalid_argument, a value out of range std::out_of_range.
    static std::int32_t Int(const Value& o);
    static std::int64_t Long(const Value& o);
    // Narrows to a 32-bit float first, then rounds to 2 decimals, halves to even.
    static float Float(const Value& o);

    // Uniform in [min, max); min when min == max.
    static int RandomInt(int min, int max);
    // Uniform in [min, max].
    static float Random(float min, float max);

    // value with insert placed before the UTF-16 code unit at index.
    static std::string StrInsert(int index, std::string_view value, std::string_view insert);

    // Milliseconds since 1970-01-01 00:00:00 UTC.
    static std::int64_t GetTime();
    static double GetTimestamp();

    // MD5 as 32 lower-case hexadecimal digits.
    static std::string MD5(std::string_view source);
    static std::string MD5File(const std::string& file);  // throws std::runtime_error

    static std::int64_t GetFileSize(const std::string& file);
    // The file as UTF-8; a UTF-8 byte-order mark is dropped, UTF-16 text with
    // one is converted.
    static std::string GetFileText(const std::string& path);
    static void CreateFolder(const std::string& path);

    static void Log(std::string_view str);  // only while AppConst::IsLogger
    static void LogWarning(std::string_view str);
    static void LogError(std::string_view str);
    // Appends str and a line feed to "log.txt" in the persistent data
    // directory, starting the file over once it has reached 2 MiB.
    static void LogFile(std::string_view str);

    static bool NetAvailable();
    static bool IsWifi();
    // Clipboard copies go through the native services adapter.
    static void CopyText(std::string_view text);
};

}  // namespace host
