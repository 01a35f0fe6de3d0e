// Haptic output: the device's vibration kinds, behind an interface so that tests may record
// them. The default, TraceHaptics, writes each one to the trace ("haptic" with its "kind").
#pragma once

namespace sf {

class Trace;

class HapticOutput {
public:
    virtual ~HapticOutput() = default;
    virtual void prepare() {}
    virtual void release() {}
    // Kinds are numbered as the device's own; the two options are always off in this game.
    virtual void play(int kind, bool fallbackToVibration, bool controllerRumble) = 0;
};

class TraceHaptics : public HapticOutput {
public:
    explicit TraceHaptics(Trace& trace) : trace_(trace) {}
    void prepare() override;
    void release() override;
    void play(int kind, bool fallbackToVibration, bool controllerRumble) override;

private:
    Trace& trace_;
};

} // namespace sf
