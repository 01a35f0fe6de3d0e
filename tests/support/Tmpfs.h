// A small tmpfs mounted for a test, to give a command a full disk or a folder it may not write
// in. Mounting needs root (CI runs as root), and the web build has none; elsewhere `why()`
// says why there is none.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef __EMSCRIPTEN__
#include <sys/mount.h>
#endif

namespace sf::test {

class Tmpfs {
public:
    // Mounts at `dir` (made if missing) with tmpfs `options` ("size=4k", "ro").
    Tmpfs(const std::filesystem::path& dir, const std::string& options) : dir_(dir) {
        std::filesystem::create_directories(dir);
#ifdef __EMSCRIPTEN__
        why_ = "the web build mounts nothing";
#else
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = "cannot mount a tmpfs at " + dir.string() + ": " + std::strerror(errno);
#endif
    }
    ~Tmpfs() {
#ifndef __EMSCRIPTEN__
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
#endif
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool mounted() const {
        return mounted_;
    }
    const std::string& why() const {
        return why_;
    }
    // Fills every byte the mount has, so that the next write of any size fails.
    void fill() const {
        std::ofstream filler(dir_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace sf::test
