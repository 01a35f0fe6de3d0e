/*
 * Implements the default haptics, analytics and log services, which share one pattern: each call
 * becomes a trace record. Analytics may also write to a file and the log to standard error, both
 * before the trace record is emitted.
 */
#include "platform/services/Services.h"

#include "platform/services/Trace.h"

#include <iostream>
#include <stdexcept>

namespace sf {

void TraceHaptics::prepare() { trace_.emit("haptic_engine", {{"state", "prepared"}}); }
void TraceHaptics::release() { trace_.emit("haptic_engine", {{"state", "released"}}); }
void TraceHaptics::play(int kind, bool, bool) { trace_.emit("haptic", {{"kind", kind}}); }

void TraceAnalytics::appendTo(const std::string& path) {
    // Closed first because opening an ofstream that is already open fails.
    if (file_.is_open()) file_.close();
    if (path.empty()) return;
    file_.open(path, std::ios::app);
    if (!file_) throw std::runtime_error(path + ": cannot open the analytics file for appending");
}

void TraceAnalytics::send(const std::string& name, int level, bool withLevel) {
    Json fields{{"name", name}};
    if (withLevel) fields["level"] = level;
    if (file_.is_open()) {
        // The file line names the event under "event", while the trace record uses "name"; readers
        // of the two need different keys.
        Json line{{"event", name}};
        if (withLevel) line["level"] = level;
        file_ << line.dump() << '\n';
        file_.flush();
    }
    trace_.emit("analytics", std::move(fields));
}

void TraceAnalytics::levelStarted(int level) { send("level_started", level, true); }
// The 0 is a filler: with withLevel false, no level is written.
void TraceAnalytics::levelCompleted() { send("level_completed", 0, false); }
void TraceAnalytics::levelFailed() { send("level_failed", 0, false); }
void TraceAnalytics::mainMenuLoaded() { send("main_menu_loaded", 0, false); }

void StdLog::info(std::string_view message) {
    if (toStderr_) std::cerr << "info: " << message << '\n';
    trace_.emit("log", {{"level", "info"}, {"message", std::string(message)}});
}

void StdLog::warning(std::string_view message) {
    if (toStderr_) std::cerr << "warning: " << message << '\n';
    trace_.emit("log", {{"level", "warning"}, {"message", std::string(message)}});
}

} // namespace sf
