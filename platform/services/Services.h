// Device services behind interfaces: haptic output, analytics and the log. The defaults
// record to the trace (analytics also appends JSON lines to a file); tests may swap them.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <string_view>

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

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void levelStarted(int level) = 0;
    virtual void levelCompleted() = 0;
    virtual void levelFailed() = 0;
    virtual void mainMenuLoaded() = 0;
};

class Log {
public:
    virtual ~Log() = default;
    virtual void info(std::string_view message) = 0;
    virtual void warning(std::string_view message) = 0;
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

class TraceAnalytics : public Analytics {
public:
    explicit TraceAnalytics(Trace& trace) : trace_(trace) {}
    // Appends each event as a JSON line to `path`; an empty path keeps them in the trace only.
    void appendTo(const std::string& path);
    void levelStarted(int level) override;
    void levelCompleted() override;
    void levelFailed() override;
    void mainMenuLoaded() override;

private:
    void send(const std::string& name, int level, bool withLevel);
    Trace& trace_;
    std::ofstream file_;
};

class StdLog : public Log {
public:
    explicit StdLog(Trace& trace, bool toStderr = true) : trace_(trace), toStderr_(toStderr) {}
    void info(std::string_view message) override;
    void warning(std::string_view message) override;

private:
    Trace& trace_;
    bool toStderr_;
};

} // namespace sf
