/*
 * Points a trace at an output file and detaches it again before that file is committed or
 * destroyed. With an empty path there is no file, and an empty file_ tells commit() and the
 * destructor that nothing is attached.
 */
#include "app/TraceFile.h"

#include "platform/services/Trace.h"

#include <ostream>

namespace sf {

bool openOutputFile(std::optional<OutputFile>& file, const std::string& path, std::ostream& err) {
    if (path.empty()) return true;
    file.emplace(path);
    std::string error;
    if (file->open(error)) return true;
    err << error << '\n';
    // Left empty after a failure, so that ~TraceFile does not reach through a trace_ that was
    // never set.
    file.reset();
    return false;
}

bool TraceFile::open(Trace& trace, const std::string& path, std::ostream& err) {
    if (!openOutputFile(file_, path, err)) return false;
    if (!file_) return true;
    trace_ = &trace;
    trace.writeTo(&file_->stream());
    return true;
}

TraceFile::~TraceFile() {
    if (file_) trace_->writeTo(nullptr);
}

bool TraceFile::commit(std::ostream& err) {
    if (!file_) return true;
    trace_->writeTo(nullptr); // the file is closed from here on
    std::string error;
    if (file_->commit(error)) return true;
    err << error << '\n';
    return false;
}

} // namespace sf
