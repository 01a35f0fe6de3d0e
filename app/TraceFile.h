// A run's trace into a file, as sim and play write it: through an OutputFile, so that the file is
// whole under its name once committed, and a trace that cannot be written fails the run.
#pragma once

#include "platform/core/OutputFile.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace sf {

class Trace;

class TraceFile {
public:
    TraceFile() = default;
    ~TraceFile(); // an uncommitted file is dropped, and the trace stops writing into it
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Sends `trace` (which outlives this) into the file `path` from now on; no file for an empty path. False
    // after the error on `err`.
    bool open(Trace& trace, const std::string& path, std::ostream& err);
    // The trace stops writing into the file, which is committed whole however the run ended;
    // false after the error on `err`. True when there is no file.
    bool commit(std::ostream& err);

private:
    Trace* trace_ = nullptr;
    std::optional<OutputFile> file_;
};

// Opens the output file `path` into `file`; nothing for an empty path. False after the error
// on `err`.
bool openOutputFile(std::optional<OutputFile>& file, const std::string& path, std::ostream& err);

} // namespace sf
