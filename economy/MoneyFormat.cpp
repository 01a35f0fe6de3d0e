#include "economy/MoneyFormat.h"

#include <cassert>
#include <charconv>
#include <cmath>

namespace sf {

namespace {

int decimalsOf(std::string_view format) {
    int decimals = 0;
    const bool fixed = format.size() >= 1 && (format[0] == 'F' || format[0] == 'f');
    const char* begin = format.data() + 1;
    const char* end = format.data() + format.size();
    const bool parsed = fixed && (format.size() == 1 || (std::from_chars(begin, end, decimals).ptr == end &&
                                                         decimals >= 0 && decimals <= 9));
    assert(parsed && "money formats are fixed-point: \"F\" and 0 to 9 decimals");
    return parsed ? decimals : 0;
}

} // namespace

std::string formatMoney(double amount, std::string_view format) {
    const int decimals = decimalsOf(format);
    const double scale = std::pow(10.0, decimals);
    // std::round goes half away from zero; printing alone would round half to even.
    double rounded = std::isfinite(amount) ? std::round(amount * scale) / scale : amount;
    if (rounded == 0) rounded = 0; // -0.4 reads "0", not "-0"
    char buf[400];                 // the largest double in fixed notation with 9 decimals fits
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

} // namespace sf

namespace sf {

std::string formatGeneral(float amount) {
    if (amount == 0) amount = 0; // -0 reads "0"
    char buf[64];                // the largest float in fixed notation fits
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

} // namespace sf
