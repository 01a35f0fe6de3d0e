// The analytics service: the four level events the game reports. The default, TraceAnalytics,
// writes each to the trace ("analytics" with its "name") and, when given a file, appends it
// there as a JSON line too.
#pragma once

#include <fstream>
#include <string>

namespace sf {

class Trace;

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void levelStarted(int level) = 0;
    virtual void levelCompleted() = 0;
    virtual void levelFailed() = 0;
    virtual void mainMenuLoaded() = 0;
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

} // namespace sf
