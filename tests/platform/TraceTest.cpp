// The trace's lines: what each event is written as.
#include "platform/services/Trace.h"

#include <gtest/gtest.h>

#include <string>

namespace sf::test {
namespace {

// A line spells each name and string as Json would, whatever the text holds.
TEST(TraceLine, StringsAreWrittenAsJsonWritesThem) {
    const std::string cases[] = {
        "plain",
        "",
        "a \"quoted\" word",
        "back\\slash",
        "tab\tand\nnewline",
        std::string("nul\0byte", 8),
        "\x7f",
        "caf\xc3\xa9",
        "bad \xff byte",
    };
    for (const std::string& text : cases) {
        const TraceEvent e{1.25, 75, text, Json{{text, text}, {"n", 2}}};
        const std::string quoted = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        EXPECT_EQ(e.line(), R"({"t": 1.250, "frame": 75, "event": )" + quoted + ", " + quoted + ": " +
                                quoted + R"(, "n": 2})")
            << text;
    }
}

} // namespace
} // namespace sf::test
