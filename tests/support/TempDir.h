// A scratch folder of this test process's own, made once by mkdtemp and removed at exit.
// A name made from the process id collides where every process has the same id (node runs
// the web build's tests as one id).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

inline std::filesystem::path processTempDir(const std::string& stem) {
    struct Made {
        std::map<std::string, std::filesystem::path> dirs;
        ~Made() {
            for (auto& [stem, dir] : dirs) {
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            }
        }
    };
    static Made made;
    std::filesystem::path& dir = made.dirs[stem];
    if (dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error(pattern + ": cannot make a scratch folder");
        dir = pattern;
    }
    return dir;
}
