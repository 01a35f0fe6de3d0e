#include "platform/services/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sf {

namespace {

// `text` as a JSON string, as Json's dump writes it. Event names, field names and most values
// are plain ASCII, which needs no escaping and no Json made for it: a frame that cuts hundreds
// of pieces writes a line for each.
void appendString(std::string& s, std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
    if (!plain) {
        s += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    s += '"';
    s += text;
    s += '"';
}

} // namespace

std::string TraceEvent::line() const {
    // The lines of one frame share their head: it is printed once for them.
    thread_local double headT = std::nan("");
    thread_local long headFrame = -1;
    thread_local char head[96];
    if (t != headT || frame != headFrame) {
        // Rounded to the millisecond so that the line reads well and stays the same run to run.
        std::snprintf(head, sizeof head,
                      "{\"t\": %.3f, \"frame\": %ld, \"event\": ", std::round(t * 1000.0) / 1000.0, frame);
        headT = t;
        headFrame = frame;
    }
    std::string s = head;
    appendString(s, event);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        s += ", ";
        appendString(s, it.key());
        s += ": ";
        if (it.value().is_string())
            appendString(s, it.value().get_ref<const std::string&>());
        else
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
