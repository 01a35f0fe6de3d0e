// The commands' output files on a full device: each write fails with the file's name and the
// reason and exit 1, leaves no half file under the final name (a file that was there keeps its
// content) and nothing beside it; a device such as /dev/full stays a device.
#include "app/Balance.h"
#include "app/Commands.h"
#include "app/Runner.h"
#include "support/TempDir.h"
#include "support/Tmpfs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace sf {
namespace {

namespace fs = std::filesystem;
const std::string kSource = SAWFIELD_SOURCE_DIR;

struct Ran {
    int code = 0;
    std::string err;
};

Ran simTrace(const std::string& file) {
    SimOptions o;
    o.fresh = true;
    o.seconds = 1;
    o.traceFile = file;
    std::ostringstream out, err;
    return {runSim(o, out, err), err.str()};
}

Ran makeLevel(const std::string& file) {
    MakeLevelOptions o;
    o.picture = kSource + "/content/levels/pictures/01-heart.txt";
    o.out = file;
    std::ostringstream out, err;
    return {runMakeLevel(o, out, err), err.str()};
}

Ran balance(const std::string& dir) {
    BalanceOptions o;
    o.scenes = "1";
    o.seeds = 1;
    o.jobs = 1;
    o.outDir = dir;
    o.program = SAWFIELD_PROGRAM;
    std::ostringstream out, err;
    Ran r{runBalance(o, out, err), err.str()};
    if (out.str().find("wrote") != std::string::npos)
        r.err += "\n(it said it wrote the files: " + out.str() + ")";
    return r;
}

std::string slurp(const fs::path& f) {
    std::ifstream in(f);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FullDiskTest, EveryOutputThatCannotBeWrittenIsAnErrorAndLeavesNoHalfFile) {
    const fs::path dir = processTempDir("sawfield-fulldisk");
    test::Tmpfs full(dir, "size=64k");
    const std::string noSpace = std::strerror(ENOSPC);
    struct Case {
        const char* what;
        std::function<Ran(const std::string&)> run;
        std::string target; // on the full tmpfs when relative, else a device
        std::string named;  // the file the error names
    };
    const Case cases[] = {
        {"sim --trace", simTrace, "trace.jsonl", "trace.jsonl"},
        {"sim --trace on a device", simTrace, "/dev/full", "/dev/full"},
        {"make-level --out over a level", makeLevel, "level.json", "level.json"},
        {"make-level --out on a device", makeLevel, "/dev/full", "/dev/full"},
        {"balance --out", balance, "balance", "balance/balance.csv"},
    };
    if (full.mounted()) {
        std::ofstream(dir / "level.json") << "the level before\n"; // to be kept as it was
        full.fill();
    }
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool device = c.target[0] == '/';
        if (!device && !full.mounted()) {
            skipped += std::string(skipped.empty() ? "" : ", ") + c.what;
            continue;
        }
        const std::string target = device ? c.target : (dir / c.target).string();
        const std::string named = device ? c.named : (dir / c.named).string();
        const Ran r = c.run(target);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(named + ": cannot write: " + noSpace), std::string::npos) << r.err;
        if (device) {
            struct stat st {};
            ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << c.target << " was replaced by a file";
        }
    }
    if (full.mounted()) {
        // Only what was there before, the level as it was, and balance's (empty) folders.
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() != ".log") left.push_back(e.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"filler", "level.json"}));
        EXPECT_EQ(slurp(dir / "level.json"), "the level before\n");
    }
    if (!skipped.empty()) GTEST_SKIP() << full.why() << "; not tried: " << skipped;
}

} // namespace
} // namespace sf
