// A file a command writes (a trace, a report, a scene, a picture). It is written beside its final
// name and renamed over it once whole, so that nobody finds half a file under that name, and every
// failed write (a full disk, a folder we may not write in) becomes an error naming the file and
// the reason instead of a short file and success. A target that exists and is not a regular file
// (/dev/null, a pipe, a terminal) is written in place: renaming over it would replace the device.
//
//     OutputFile out(path);
//     if (!out.open(error)) ...
//     out.stream() << ...;              // as long as it takes; a failed write is kept for commit
//     if (!out.commit(error)) ...       // flushed, synced, closed and renamed; else removed
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace sf {

class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile(); // a file never committed is removed; the final name is left as it was
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the file beside the final name; false with "FILE: cannot write: REASON" in `error`.
    bool open(std::string& error);
    // What to write to (after a successful open).
    std::ostream& stream() { return stream_; }
    // Everything written reaches the disk under the final name, or false with the file, what
    // failed and why in `error` and nothing left behind.
    bool commit(std::string& error);
    const std::string& path() const { return path_; }

private:
    class Buffer;
    void discard();
    std::string path_;   // the final name
    std::string target_; // the file the final name stands for (a link's target)
    std::string temp_;   // what is being written; empty when written in place
    int fd_ = -1;
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_;
};

// The whole of `text` into `path` through an OutputFile.
bool writeOutputFile(const std::string& path, std::string_view text, std::string& error);

} // namespace sf
