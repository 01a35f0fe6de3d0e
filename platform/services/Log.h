// The log, at two levels. The default, StdLog, writes to standard error (unless told not to,
// as tests do) and to the trace ("log" with its "level" and "message").
#pragma once

#include <string_view>

namespace sf {

class Trace;

class Log {
public:
    virtual ~Log() = default;
    virtual void info(std::string_view message) = 0;
    virtual void warning(std::string_view message) = 0;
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
