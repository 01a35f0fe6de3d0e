// The one number format of money labels: the wallet's amount and the upgrade panel's
// prices both go through formatMoney, so the two can never disagree about how an amount
// reads. A format is "F" followed by the number of decimal digits (the game uses "F0").
#pragma once

#include <string>
#include <string_view>

namespace sf {

inline constexpr const char* kDefaultMoneyFormat = "F0";

// Fixed-point: rounded half away from zero to the format's decimals (12.5 -> "13",
// -12.6 -> "-13"), a '-' for negative amounts, no group separators, never "-0".
std::string formatMoney(double amount, std::string_view format);

} // namespace sf

namespace sf {

// General number format, as price labels of instalment zones read: the shortest text that
// reads back as the same float, without a fixed number of decimals or an exponent
// (15 -> "15", 7.5 -> "7.5", 0.1 -> "0.1"), never "-0".
std::string formatGeneral(float amount);

} // namespace sf
