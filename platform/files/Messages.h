// The pieces of the scene files' error lines, so that every reader words them alike:
// `file: place: expected a number, got "fast"`.
#pragma once

#include "platform/core/Json.h"

#include <string>
#include <string_view>

namespace sf {

inline std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}
// "expected <what>, got <the value as the file wrote it>".
inline std::string got(const char* expected, const Json& v) {
    return std::string("expected ") + expected + ", got " + quoteJson(v);
}

} // namespace sf
