/*
 * Sends each message to standard error if enabled, and to the trace regardless, so silencing the
 * console loses no record. The trace entry gets its own string copy.
 */
#include "platform/services/Log.h"

#include "platform/services/Trace.h"

#include <iostream>
#include <string>

namespace sf {

void StdLog::info(std::string_view message) {
    if (toStderr_) std::cerr << "info: " << message << '\n';
    trace_.emit("log", {{"level", "info"}, {"message", std::string(message)}});
}

void StdLog::warning(std::string_view message) {
    if (toStderr_) std::cerr << "warning: " << message << '\n';
    trace_.emit("log", {{"level", "warning"}, {"message", std::string(message)}});
}

} // namespace sf
