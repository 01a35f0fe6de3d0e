// How the balance's files and lines write their figures and text: shared by the report, the
// campaign's part of it and the console lines, so that one figure reads alike in each.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace sf::balance {

// `v` with `digits` decimals.
inline std::string fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// `v` as short as it reads: whole numbers without decimals, else up to three, trailing zeros cut.
inline std::string number(double v) {
    std::string s = v == std::floor(v) && std::abs(v) < 1e15 ? fixed(v, 0) : fixed(v, 3);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

// `s` as one field of a CSV line (RFC 4180): quoted, its quotes doubled, when it holds a comma, a
// quote, a carriage return or a line feed; else as it is.
inline std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char ch : s)
        q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
}

// `s` as HTML text or attribute value.
inline std::string html(const std::string& s) {
    std::string o;
    for (char ch : s)
        o += ch == '&'   ? "&amp;"
             : ch == '<' ? "&lt;"
             : ch == '>' ? "&gt;"
             : ch == '"' ? "&quot;"
                         : std::string(1, ch);
    return o;
}

// A round step (1, 2, 2.5 or 5 times a power of ten) for about `ticks` grid lines up to `top`.
inline double niceStep(double top, int ticks) {
    const double raw = std::max(top, 1e-9) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

} // namespace sf::balance
