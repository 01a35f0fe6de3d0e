// The floating-point std::to_chars and std::from_chars the store, the traces and the JSON
// reader rely on: the shortest spelling that reads back, fixed or scientific as the standard
// chooses, and a correctly rounded read. The same expectations hold for the native library
// and for the web build's own forms (web/compat/charconv), so both spell every value alike.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace {

template <class T> std::string spell(T v, std::chars_format format = std::chars_format::general) {
    char buf[400];
    const auto [end, ec] = format == std::chars_format::general
                               ? std::to_chars(buf, buf + sizeof buf, v)
                               : std::to_chars(buf, buf + sizeof buf, v, format);
    EXPECT_EQ(ec, std::errc());
    return std::string(buf, end);
}

template <class T> T readBack(const std::string& text) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text.c_str(), nullptr);
    else
        return std::strtod(text.c_str(), nullptr);
}

// SplitMix64: the same stream of bits on every platform.
std::uint64_t nextBits(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

TEST(CharconvTest, ValuesAreSpelledAsTheStandardSays) {
    const struct {
        double value;
        bool isFloat;
        const char* shortest;
        const char* fixed;
    } cases[] = {
        {0.1, true, "0.1", "0.1"},
        {-2.5, true, "-2.5", "-2.5"},
        {0.0, true, "0", "0"},
        {-0.0, true, "-0", "-0"},
        {1e8, true, "1e+08", "100000000"},
        {123456792, true, "123456792", "123456792"}, // a whole number keeps its every digit
        {1.5e-7, true, "1.5e-07", "0.00000015"},
        {3.4028234663852886e38, true, "3.4028235e+38", "340282346638528859811704183484516925440"},
        {1e-45, true, "1e-45", "0.000000000000000000000000000000000000000000001"},
        {0.0001, false, "1e-04", "0.0001"}, // scientific only when shorter
        {0.001, false, "0.001", "0.001"},
        {1e22, false, "1e+22", "10000000000000000000000"},
        {123456789012345680.0, false, "123456789012345680", "123456789012345680"},
        {0.30000000000000004, false, "0.30000000000000004", "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        if (c.isFloat) {
            EXPECT_EQ(spell(float(c.value)), c.shortest);
            EXPECT_EQ(spell(float(c.value), std::chars_format::fixed), c.fixed);
        } else {
            EXPECT_EQ(spell(c.value), c.shortest);
            EXPECT_EQ(spell(c.value, std::chars_format::fixed), c.fixed);
        }
    }
}

// Random bit patterns over the whole range: the spelling reads back as the same value, and no
// spelling with one significant digit fewer does (a whole number has all its digits).
template <class T, class Bits> void checkRandomValues(std::uint64_t seed) {
    for (int i = 0; i < 20000; ++i) {
        const Bits bits = static_cast<Bits>(nextBits(seed));
        T v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        const std::string text = spell(v);
        ASSERT_EQ(readBack<T>(text), v) << text;
        char exact[400];
        if (text.find_first_of(".e") == std::string::npos) {
            // A whole number in fixed form: every digit of its exact value.
            std::snprintf(exact, sizeof exact, "%.0f", double(v));
            ASSERT_EQ(text, exact);
            continue;
        }
        int digits = 0;
        bool leading = true;
        for (char ch : text.substr(0, text.find('e'))) {
            if (ch < '0' || ch > '9' || (leading && ch == '0')) continue;
            leading = false;
            ++digits;
        }
        if (digits <= 1) continue;
        char shorter[64];
        std::snprintf(shorter, sizeof shorter, "%.*e", digits - 2, double(v));
        ASSERT_NE(readBack<T>(shorter), v) << text << " is not the shortest: " << shorter << " reads back";
    }
}

TEST(CharconvTest, RandomFloatsAndDoublesReadBackFromTheirShortestSpelling) {
    checkRandomValues<float, std::uint32_t>(1);
    checkRandomValues<double, std::uint64_t>(2);
}

TEST(CharconvTest, DecimalsAreReadAsTheStandardSays) {
    const struct {
        const char* text;
        std::errc ec;
        int used;
        double value; // when read
    } cases[] = {
        {"0.1", std::errc(), 3, 0.1},
        {"-2.5e3", std::errc(), 6, -2500},
        {"5e-324", std::errc(), 6, 4.9406564584124654e-324}, // subnormal: a value
        {"1e400", std::errc::result_out_of_range, 5, 0},
        {"1e-400", std::errc::result_out_of_range, 6, 0},
        {"+1", std::errc::invalid_argument, 0, 0},
        {" 1", std::errc::invalid_argument, 0, 0},
        {"", std::errc::invalid_argument, 0, 0},
        {"-", std::errc::invalid_argument, 0, 0},
        {"0x10", std::errc(), 1, 0}, // a zero, then other text
        {"1e+", std::errc(), 1, 1},
        {"1.5.2", std::errc(), 3, 1.5},
        {"-.5e1", std::errc(), 5, -5},
        {"infinity", std::errc(), 8, INFINITY},
    };
    for (const auto& c : cases) {
        double v = -7;
        const auto r = std::from_chars(c.text, c.text + std::strlen(c.text), v);
        EXPECT_EQ(r.ec, c.ec) << c.text;
        EXPECT_EQ(r.ptr - c.text, c.used) << c.text;
        EXPECT_EQ(v, c.ec == std::errc() ? c.value : -7) << c.text;
    }
    std::uint64_t seed = 3;
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = nextBits(seed);
        double want;
        std::memcpy(&want, &bits, sizeof want);
        if (!std::isfinite(want)) continue;
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", want);
        double got = 0;
        std::from_chars(text, text + std::strlen(text), got);
        ASSERT_EQ(got, want) << text;
    }
}

} // namespace
