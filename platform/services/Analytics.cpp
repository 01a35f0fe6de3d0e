/*
 * Turns each game event into one trace record and, while a file is open, one JSON line; the public
 * event methods all go through send.
 */
#include "platform/services/Analytics.h"

#include "platform/services/Trace.h"

#include <stdexcept>

namespace sf {

void TraceAnalytics::appendTo(const std::string& path) {
    if (file_.is_open()) file_.close();
    // The old file is already closed here, so an empty path also ends file output.
    if (path.empty()) return;
    file_.open(path, std::ios::app);
    if (!file_) throw std::runtime_error(path + ": cannot open the analytics file for appending");
}

void TraceAnalytics::send(const std::string& name, int level, bool withLevel) {
    Json fields{{"name", name}};
    // A separate flag decides this, so level 0 can still be reported.
    if (withLevel) fields["level"] = level;
    if (file_.is_open()) {
        Json line{{"event", name}};
        if (withLevel) line["level"] = level;
        file_ << line.dump() << '\n';
        // Flushed per event, so earlier lines survive an abrupt exit.
        file_.flush();
    }
    trace_.emit("analytics", std::move(fields));
}

void TraceAnalytics::levelStarted(int level) {
    send("level_started", level, true);
}
void TraceAnalytics::levelCompleted() {
    send("level_completed", 0, false);
}
void TraceAnalytics::levelFailed() {
    send("level_failed", 0, false);
}
void TraceAnalytics::mainMenuLoaded() {
    send("main_menu_loaded", 0, false);
}

} // namespace sf
