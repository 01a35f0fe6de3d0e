/*
 * Collects bytes in a 64 KiB buffer over a raw descriptor and gives them their final name with one
 * rename. open chooses between a temporary file and writing in place, and an empty temp_ tells the
 * later steps that it is in place. A write error stays in the buffer until commit drains it and
 * reports it. open, commit and the destructor all clean up through discard, which therefore has to
 * work in whatever state it finds.
 */
#include "platform/core/OutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <streambuf>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sf {

// A stream buffer over a file descriptor that keeps the first failed write's reason: an
// ofstream forgets errno, and the reason is what the person needs ("No space left on device").
class OutputFile::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd), data_(1 << 16) { setp(data_.data(), data_.data() + data_.size()); }
    int error() const { return error_; }
    // The first error sticks: later calls write nothing, drop what was buffered and return false.
    // A short write goes on from where it stopped, and an interrupted one is retried.
    bool drain() {
        const char* p = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0 && error_ == 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0) {
                if (errno != EINTR) error_ = errno;
                continue;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        setp(data_.data(), data_.data() + data_.size());
        return error_ == 0;
    }

protected:
    int_type overflow(int_type ch) override {
        if (!drain()) return traits_type::eof();
        // The drain has emptied the buffer, so the character that did not fit now has room.
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    int fd_;
    int error_ = 0;
    std::vector<char> data_;
};

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

mode_t fileMode() { // what a plain open would give a new file
    // umask tells the old mask only while setting a new one, so it is put back at once; a mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)), stream_(nullptr) {}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() {
    // The stream lets go before its buffer is freed. Bytes not yet drained are dropped, not
    // flushed.
    stream_.rdbuf(nullptr);
    buffer_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool OutputFile::open(std::string& error) {
    discard();
    target_ = path_;
    struct stat st {};
    // When stat fails st stays zeroed, so a new file counts as not regular below and gets
    // fileMode().
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            error = path_ + ": cannot write: it is a folder";
            return false;
        }
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error = path_ + ": cannot write: " + reason(errno);
            return false;
        }
    } else {
        // Through a link to where it points, as writing in place would.
        if (char* real = ::realpath(path_.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
        // Kept in the target's own folder because rename cannot cross file systems; mkostemp fills
        // in the X's.
        std::string name = target_ + ".XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) {
            error = path_ + ": cannot write: " + reason(errno);
            return false;
        }
        temp_ = name;
        ::fchmod(fd_, S_ISREG(st.st_mode) ? st.st_mode & 07777 : fileMode());
    }
    buffer_ = std::make_unique<Buffer>(fd_);
    stream_.rdbuf(buffer_.get());
    stream_.clear();
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (!buffer_) {
        error = path_ + ": cannot write: not open";
        return false;
    }
    auto fail = [&](const std::string& what, int code) {
        error = path_ + ": " + what + ": " + reason(code);
        discard();
        return false;
    };
    if (!buffer_->drain()) return fail("cannot write", buffer_->error());
    // A disk may take the data into its cache and find no room for it only when it is written out.
    if (!temp_.empty() && ::fsync(fd_) != 0) return fail("cannot write", errno);
    const int fd = fd_;
    // Given up before the close, so that discard cannot close the same descriptor twice, even when
    // close fails.
    fd_ = -1;
    if (::close(fd) != 0) return fail("cannot write", errno);
    if (!temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0)
        return fail("cannot replace the file", errno);
    // The temporary name no longer exists after the rename, so discard must not unlink it.
    temp_.clear();
    discard();
    return true;
}

bool writeOutputFile(const std::string& path, std::string_view text, std::string& error) {
    OutputFile out(path);
    if (!out.open(error)) return false;
    // Not checked here: the buffer keeps a failed write's reason and commit returns it.
    out.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    return out.commit(error);
}

} // namespace sf
