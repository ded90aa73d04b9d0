#include "util/Util.h"

#include "core/AppConst.h"
#include "platform/base/Log.h"
#include "support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>

namespace host {
namespace {

using Value = Util::Value;
using namespace std::string_literals;

// ---- numeric conversions ---------------------------------------------------

template <class T>
struct ConversionCase {
    Value input;
    T expected;
};

TEST(UtilConversion, IntRoundsHalvesToEvenAndParsesText) {
    const ConversionCase<std::int32_t> cases[] = {
        {2.5, 2}, {-2.5, -2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {2.4999, 2}, {2.5001, 3},
        {std::int64_t{7}, 7}, {"12"s, 12}, {" -7 "s, -7}, {"+3"s, 3}, {"2.5"s, 2}, {"1e3"s, 1000},
        {true, 1}, {false, 0}, {2147483647.4, 2147483647}, {-2147483648.5, -2147483648},
        {std::int64_t{-2147483648}, -2147483648},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::Int(c.input), c.expected) << ::testing::PrintToString(c.input);
}

TEST(UtilConversion, LongKeepsEveryBitOfIntegers) {
    const ConversionCase<std::int64_t> cases[] = {
        {std::int64_t{9007199254740993}, 9007199254740993},
        {"9223372036854775807"s, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808"s, std::numeric_limits<std::int64_t>::min()},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {2.5, 2}, {-3.5, -4}, {"12.5"s, 12},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::Long(c.input), c.expected) << ::testing::PrintToString(c.input);
}

TEST(UtilConversion, IntAndLongRejectWhatIsNoNumberOrDoesNotFit) {
    const Value notNumbers[] = {Value{}, "abc"s, ""s, "  "s, "12abc"s, "inf"s, "nan"s, "+-1"s,
                                std::numeric_limits<double>::quiet_NaN()};
    for (const auto& v : notNumbers) {
        EXPECT_THROW(Util::Int(v), std::invalid_argument) << ::testing::PrintToString(v);
        EXPECT_THROW(Util::Long(v), std::invalid_argument) << ::testing::PrintToString(v);
    }
    const Value outOfInt[] = {2147483647.5, 2147483648.0, -2147483649.0, std::int64_t{2147483648},
                              "3000000000"s, "1e400"s, std::numeric_limits<double>::infinity()};
    for (const auto& v : outOfInt) EXPECT_THROW(Util::Int(v), std::out_of_range) << ::testing::PrintToString(v);
    const Value outOfLong[] = {9223372036854775808.0, "9223372036854775808"s, -1e19};
    for (const auto& v : outOfLong) EXPECT_THROW(Util::Long(v), std::out_of_range) << ::testing::PrintToString(v);
}

TEST(UtilConversion, ErrorsNameTheOperationAndTheValue) {
    try {
        Util::Int("abc"s);
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Util.Int: \"abc\" is not a number");
    }
    try {
        Util::Long(1e19);
        FAIL();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Util.Long: 1e+19 is out of range");
    }
}

TEST(UtilConversion, FloatRoundsTheNarrowedValueToHundredthsHalvesToEven) {
    const ConversionCase<float> cases[] = {
        {0.125, 0.12f}, {0.375, 0.38f}, {-0.125, -0.12f}, {2.675, 2.67f}, {1.0, 1.0f},
        // The narrowed value decides, not the double it came from.
        {4194304.125, 4194304.0f},   // a double tie, but the float is 4194304
        {4194304.375, 4194304.5f},   // a double tie, the float is 4194304.5
        {0.0050000001, 0.0f},        // above the tie as a double, below it as a float
        {"2.675"s, 2.67f}, {" 0.125 "s, 0.12f}, {std::int64_t{16777217}, 16777216.0f}, {true, 1.0f},
        {3.0e38, static_cast<float>(3.0e38)},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::Float(c.input), c.expected) << ::testing::PrintToString(c.input);
    EXPECT_TRUE(std::signbit(Util::Float(-0.001)));
    EXPECT_EQ(Util::Float(std::numeric_limits<double>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_THROW(Util::Float(1e39), std::out_of_range);
    EXPECT_THROW(Util::Float("1e39"s), std::out_of_range);
    EXPECT_THROW(Util::Float("abc"s), std::invalid_argument);
    EXPECT_THROW(Util::Float(Value{}), std::invalid_argument);
}

// Rounds the exact decimal expansion of f (glibc prints every digit) to two
// places, halves to even, and reads the result back as a float.
float ReferenceFloat(float f) {
    char digits[256];
    std::snprintf(digits, sizeof digits, "%.160f", static_cast<double>(f));
    std::string text = digits;
    auto point = text.find('.');
    std::string kept = text.substr(0, point) + text.substr(point + 1, 2);  // hundredths, as an integer
    std::string rest = text.substr(point + 3);
    bool above = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    bool tie = rest[0] == '5' && !above;
    long long hundredths = std::stoll(kept);
    bool negative = text[0] == '-';
    long long magnitude = negative ? -hundredths : hundredths;
    if (above || (tie && magnitude % 2 == 1)) ++magnitude;
    auto result = std::to_string(magnitude) + "e-2";
    float value = 0;
    std::from_chars(result.data(), result.data() + result.size(), value);
    return negative ? -value : value;
}

TEST(UtilConversion, FloatMatchesExactDecimalRoundingAcrossTheRange) {
    // Floats below 2^23 have fractions; sample their bit patterns densely and
    // every float around a few ties.
    for (std::uint32_t bits = 0; bits < 0x4B000000u; bits += 7919) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        for (float g : {f, -f}) ASSERT_EQ(Util::Float(g), ReferenceFloat(g)) << g;
    }
    for (float tie : {0.005f, 0.125f, 1.125f, 2.675f, 131072.125f, 4194303.75f}) {
        float f = tie;
        for (int i = 0; i < 50; ++i) f = std::nextafter(f, 0.0f);
        for (int i = 0; i < 100; ++i, f = std::nextafter(f, 1e30f)) ASSERT_EQ(Util::Float(f), ReferenceFloat(f)) << f;
    }
}

// ---- random numbers ---------------------------------------------------------

TEST(UtilRandom, RandomIntStaysWithinHalfOpenBounds) {
    EXPECT_EQ(Util::RandomInt(3, 3), 3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(Util::RandomInt(0, 1), 0);
        seen.insert(Util::RandomInt(-2, 3));
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    int wide = Util::RandomInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
    EXPECT_THROW(Util::RandomInt(4, 3), std::invalid_argument);
}

TEST(UtilRandom, RandomStaysWithinClosedBounds) {
    EXPECT_EQ(Util::Random(1.5f, 1.5f), 1.5f);
    float low = 1, high = 0;
    for (int i = 0; i < 5000; ++i) {
        float r = Util::Random(-1.0f, 2.0f);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_GE(low, -1.0f);
    EXPECT_LE(high, 2.0f);
    EXPECT_LT(low, -0.9f);
    EXPECT_GT(high, 1.9f);
    EXPECT_THROW(Util::Random(2.0f, 1.0f), std::invalid_argument);
    EXPECT_THROW(Util::Random(std::nanf(""), 1.0f), std::invalid_argument);
}

// ---- strings ---------------------------------------------------------------

TEST(UtilString, StrInsertCountsUtf16CodeUnits) {
    struct Case {
        int index;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "abc", "_abc"}, {1, "abc", "a_bc"}, {3, "abc", "abc_"}, {0, "", "_"},
        {2, "h\u00e9llo", "h\u00e9_llo"},                 // é is one unit, two bytes
        {3, "a\U0001F600b", "a\U0001F600_b"},           // the emoji is two units
    };
    for (const auto& c : cases) EXPECT_EQ(Util::StrInsert(c.index, c.value, "_"), c.expected) << c.value;
    EXPECT_THROW(Util::StrInsert(2, "a\U0001F600b", "_"), std::invalid_argument);
    EXPECT_THROW(Util::StrInsert(4, "abc", "_"), std::out_of_range);
    EXPECT_THROW(Util::StrInsert(-1, "abc", "_"), std::out_of_range);
}

// ---- time --------------------------------------------------------------------

class UtilTimeTest : public test::DeviceFixture {
protected:
    void At(std::chrono::system_clock::time_point when) {
        platform::Device::SetUtcClock([when] { return when; });
    }
};

TEST_F(UtilTimeTest, GetTimeCountsWholeMillisecondsSince1970) {
    using namespace std::chrono;
    At(system_clock::time_point{} + milliseconds{1500});
    EXPECT_EQ(Util::GetTime(), 1500);
    EXPECT_EQ(Util::GetTimestamp(), 1500.0);

    auto may2024 = sys_days{year{2024} / May / 1} + hours{12} + minutes{34} + seconds{56};
    At(may2024 + milliseconds{789});
    EXPECT_EQ(Util::GetTime(), 1714566896789);
    At(may2024 + microseconds{789999});  // the fraction is dropped
    EXPECT_EQ(Util::GetTime(), 1714566896789);
    // Taken in double precision, today's tick counts lose their last bit:
    // 100 ns before a whole millisecond already reads as that millisecond.
    At(may2024 + nanoseconds{789999900});
    EXPECT_EQ(Util::GetTime(), 1714566896790);
}

// ---- digests and files ---------------------------------------------------------

class UtilFileTest : public test::DeviceFixture {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST(UtilDigest, MD5IsLowerCaseHexWithoutSeparators) {
    EXPECT_EQ(Util::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Util::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");  // byte 0x01 written 01
    EXPECT_EQ(Util::MD5("gamehost4"), "7338d530c896000a2116f925917bea48");  // byte 0x0a written 0a
}

TEST_F(UtilFileTest, MD5FileEqualsMD5OfTheSameBytes) {
    EXPECT_EQ(Util::MD5File(Write("empty", "")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Util::MD5File(Write("small", "gamehost4")), "7338d530c896000a2116f925917bea48");
    std::string large;
    for (int i = 0; large.size() < 3 * 1024 * 1024 + 5; ++i) large += std::to_string(i * 2654435761u);
    EXPECT_EQ(Util::MD5File(Write("large", large)), Util::MD5(large));
}

TEST_F(UtilFileTest, MD5FileFailureCarriesThePrefixAndTheCause) {
    auto missing = (dir / "missing").string();
    try {
        Util::MD5File(missing);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "md5file() fail, error:cannot open " + missing + ": No such file or directory");
    }
    try {
        Util::MD5File(dir.string());
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "md5file() fail, error:cannot read " + dir.string() + ": Is a directory");
    }
}

TEST_F(UtilFileTest, GetFileSizeAndTextOfExistingFilesOnly) {
    EXPECT_EQ(Util::GetFileSize(Write("five", "12345")), 5);
    EXPECT_THROW(Util::GetFileSize((dir / "missing").string()), std::runtime_error);
    EXPECT_THROW(Util::GetFileText((dir / "missing").string()), std::runtime_error);
}

TEST_F(UtilFileTest, GetFileTextDecodesByTheByteOrderMark) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"plain h\xC3\xA9", "plain h\xC3\xA9"},
        {"\xEF\xBB\xBFwith mark", "with mark"},
        {"\xFF\xFEh\0\xE9\0"s, "h\xC3\xA9"},
        {"\xFE\xFF\xD8\x3D\xDE\x00"s, "\U0001F600"},
        {"\xFF\xFE\x00\xD8"s, "\xEF\xBF\xBD"},  // a lone surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(Util::GetFileText(Write("text", c.bytes)), c.text);
}

TEST_F(UtilFileTest, CreateFolderMakesMissingParents) {
    auto nested = dir / "a" / "b" / "c";
    Util::CreateFolder(nested.string());
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    Util::CreateFolder(nested.string());  // already there
    EXPECT_TRUE(std::filesystem::is_directory(nested));
}

// ---- logging -------------------------------------------------------------------

TEST(UtilLog, InformationOnlyWhileLoggerIsOn) {
    platform::ScopedCapture capture;
    Util::Log("on");
    AppConst::IsLogger = false;
    Util::Log("off");
    Util::LogWarning("warning");
    Util::LogError("error");
    AppConst::IsLogger = true;
    auto lines = capture->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "on");
    EXPECT_EQ(lines[0].level, platform::LogLevel::Info);
    EXPECT_EQ(lines[1].text, "warning");
    EXPECT_EQ(lines[1].level, platform::LogLevel::Warning);
    EXPECT_EQ(lines[2].text, "error");
    EXPECT_EQ(lines[2].level, platform::LogLevel::Error);
}

class UtilLogFileTest : public UtilFileTest {
protected:
    std::filesystem::path log() const { return dataDir / "log.txt"; }
    std::string Contents() const {
        std::ifstream in(log(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(UtilLogFileTest, CreatesTheFileWithOneLine) {
    Util::LogFile("first");
    EXPECT_EQ(Contents(), "first\n");
    Util::LogFile("second");
    EXPECT_EQ(Contents(), "first\nsecond\n");
}

TEST_F(UtilLogFileTest, AppendsBelowTwoMebibytesAndStartsOverAtThem) {
    std::ofstream(log(), std::ios::binary) << std::string(2'097'151, 'a');
    Util::LogFile("kept");
    EXPECT_EQ(std::filesystem::file_size(log()), 2'097'151u + 5u);

    std::filesystem::resize_file(log(), 2'097'152);
    Util::LogFile("over");
    EXPECT_EQ(Contents(), "over\n");
}

TEST_F(UtilLogFileTest, WriteFailureRaises) {
    SetFacts([&](platform::DeviceFacts& facts) { facts.persistentDataPath = (dir / "missing").string(); });
    EXPECT_THROW(Util::LogFile("lost"), std::runtime_error);
}

// ---- device ----------------------------------------------------------------------

class UtilDeviceTest : public test::DeviceFixture {};

TEST_F(UtilDeviceTest, ReachabilityAnswers) {
    using platform::Reachability;
    struct Case {
        Reachability reachability;
        bool available, wifi;
    };
    for (auto c : {Case{Reachability::NotReachable, false, false}, Case{Reachability::ViaCarrierData, true, false},
                   Case{Reachability::ViaLocalArea, true, true}}) {
        SetFacts([&](platform::DeviceFacts& facts) { facts.reachability = c.reachability; });
        EXPECT_EQ(Util::NetAvailable(), c.available);
        EXPECT_EQ(Util::IsWifi(), c.wifi);
    }
}

}  // namespace
}  // namespace host
