// The run's trace: one JSON line per event, in the order things happened, stamped with the
// game time and the frame. Tests, designers and the runner's summary all read it.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

using Json = nlohmann::ordered_json;

struct TraceEvent {
    double t = 0;
    long frame = 0;
    std::string event;
    Json fields = Json::object();
    std::string line() const; // {"t": 1.250, "frame": 75, "event": "...", ...}
};

class Trace {
public:
    using Sink = std::function<void(const TraceEvent&)>;

    void setClock(double seconds, long frame) {
        seconds_ = seconds;
        frame_ = frame;
    }
    long frame() const { return frame_; }
    void emit(std::string_view event, Json fields = Json::object());
    // Writes every event as a line to `out` (kept by the caller).
    void writeTo(std::ostream* out) { out_ = out; }
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    // Keeps every event in memory (tests).
    void record(bool on) { recording_ = on; }
    const std::vector<TraceEvent>& recorded() const { return recorded_; }
    void clearRecorded() { recorded_.clear(); }

private:
    double seconds_ = 0;
    long frame_ = 0;
    std::ostream* out_ = nullptr;
    std::vector<Sink> sinks_;
    bool recording_ = false;
    std::vector<TraceEvent> recorded_;
};

} // namespace sf
