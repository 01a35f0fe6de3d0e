#include "platform/services/Trace.h"

#include <cmath>
#include <cstdio>

namespace sf {

std::string TraceEvent::line() const {
    char head[96];
    // Rounded to the millisecond so that the line reads well and stays the same run to run.
    std::snprintf(head, sizeof head,
                  "{\"t\": %.3f, \"frame\": %ld, \"event\": ", std::round(t * 1000.0) / 1000.0, frame);
    std::string s = head;
    s += Json(event).dump();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        s += ", ";
        s += Json(it.key()).dump();
        s += ": ";
        s += it.value().dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    s += "}";
    return s;
}

void Trace::emit(std::string_view event, Json fields) {
    if (!out_ && sinks_.empty() && !recording_) return;
    TraceEvent e{seconds_, frame_, std::string(event), std::move(fields)};
    if (out_) *out_ << e.line() << '\n';
    for (auto& s : sinks_)
        s(e);
    if (recording_) recorded_.push_back(std::move(e));
}

} // namespace sf
