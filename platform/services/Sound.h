// Sound effects: short named cues ("throw", "cut", ...) behind an interface, so that the
// window plays them and a headless run records them. The default, TraceSound, writes each
// to the trace ("sound" with its "name"), at most once per name in a frame: a sweep that
// cuts a hundred pieces in one step is one cut to hear and one line to read.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sf {

class Trace;

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void play(std::string_view name) = 0;
};

class TraceSound : public SoundOutput {
public:
    explicit TraceSound(Trace& trace) : trace_(trace) {}
    void play(std::string_view name) override { take(name); }
    // Traces the cue unless its name was heard already this frame; true when it was traced,
    // so that an output built on this one plays exactly what the trace shows.
    bool take(std::string_view name);

private:
    Trace& trace_;
    std::map<std::string, long, std::less<>> lastFrame_;
};

} // namespace sf
