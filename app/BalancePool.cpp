#include "app/BalancePool.h"

#include "app/BalanceCampaign.h"
#include "app/BalanceFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sf {

namespace fs = std::filesystem;

void readRunTrace(std::istream& trace, BalanceRun& run) {
    for (std::string line; std::getline(trace, line);) {
        countMechanic(line, run.mechanics);
        // Only two kinds of line matter; skip the rest without parsing them.
        const bool done = line.find("\"event\": \"level_done\"") != std::string::npos;
        const bool stats = !done && line.find("\"event\": \"stats\"") != std::string::npos;
        if (!done && !stats) continue;
        Json e = Json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) continue;
        for (const char* key : {"t", "frame", "event"})
            e.erase(key);
        if (done && run.done.is_null()) run.done = std::move(e);
        if (stats) run.stats = std::move(e);
    }
    run.won = run.done.is_object() && run.done.value("won", false);
}

namespace {

// Copies a settings database with its write-ahead log, so that the copy holds every write.
bool copyStore(const std::string& from, const std::string& to, std::string& error) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (!ec && fs::exists(from + "-wal"))
        fs::copy_file(from + "-wal", to + "-wal", fs::copy_options::overwrite_existing, ec);
    if (ec) error = from + ": cannot copy the store to " + to + ": " + ec.message();
    return !ec;
}

// A worker stopped at its deadline leaves its trace under the writer's temporary name beside
// the final one: give it the final name, so the trace so far is there for a look.
void keepPartialTrace(const std::string& path) {
    std::error_code ec;
    const fs::path final(path);
    for (const auto& entry : fs::directory_iterator(final.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > final.filename().string().size() &&
            name.rfind(final.filename().string() + ".", 0) == 0) {
            fs::rename(entry.path(), final, ec);
            return;
        }
    }
}

void removeStore(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path + suffix, ec);
}

class Progress {
public:
    Progress(std::ostream& err, bool enabled, std::size_t total)
        : err_(err), enabled_(enabled), total_(total) {}
    void update(std::size_t done, int failed, double seconds) {
        if (!enabled_) return;
        const int width = 30;
        const int filled = total_ ? static_cast<int>(width * done / total_) : width;
        err_ << "\rbalance [" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(width - filled), '.') << "] " << done << "/" << total_
             << " runs, " << failed << " not won, " << balance::fixed(seconds, 0) << " s " << std::flush;
    }
    void finish() {
        if (enabled_) err_ << '\n';
    }

private:
    std::ostream& err_;
    bool enabled_;
    std::size_t total_;
};

struct Job {
    int scene;
    std::uint64_t seed;
    std::size_t index; // position in the results (of the idle runs for an idle job)
    bool idle = false; // the no-input run (sim --autoplay --no-input)
};

struct Worker {
    Job job;
    std::chrono::steady_clock::time_point deadline;
    bool stopped = false; // killed at its deadline
};

class Pool {
public:
    Pool(const WorkerPoolSettings& s, std::vector<BalanceRun>& runs, std::vector<BalanceRun>& idleRuns,
         std::ostream& err, std::size_t total)
        : s_(s), runs_(runs), idleRuns_(idleRuns), progress_(err, s.progress, total),
          timeout_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(std::min(s.timeoutSeconds, 1e9)))) {} // ~30 years: no overflow
    // Runs the queue's jobs; false when one could not start, with why in `error`.
    bool run(std::deque<Job> queue, std::string& error);

private:
    std::string stem(const Job& j) const {
        return (s_.runsDir / ("scene" + std::to_string(j.scene) + "-seed" + std::to_string(j.seed) +
                              (j.idle ? "-idle" : "")))
            .string();
    }
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_.started).count();
    }
    bool spawn(const Job& j, std::string& error);
    void stopLate();
    void collect(const Job& j, int status, bool stopped);
    bool judge(BalanceRun& run, const std::string& base, int status, bool stopped);

    const WorkerPoolSettings& s_;
    std::vector<BalanceRun>& runs_;
    std::vector<BalanceRun>& idleRuns_;
    Progress progress_;
    const std::chrono::steady_clock::duration timeout_;
    std::map<pid_t, Worker> running_;
    std::size_t finished_ = 0;
    int notWon_ = 0;
};

bool Pool::run(std::deque<Job> queue, std::string& error) {
    progress_.update(0, 0, 0);
    bool failedToStart = false;
    while (!queue.empty() || !running_.empty()) {
        while (!failedToStart && !queue.empty() && static_cast<int>(running_.size()) < s_.jobs) {
            if (!spawn(queue.front(), error)) {
                failedToStart = true;
                break;
            }
            queue.pop_front();
        }
        if (running_.empty()) break;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (pid == 0) { // none has ended: stop those over their time, then wait a little
            stopLate();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        auto it = running_.find(pid);
        if (it == running_.end()) continue; // not one of ours
        const Worker worker = it->second;
        running_.erase(it);
        collect(worker.job, status, worker.stopped);
    }
    progress_.finish();
    return !failedToStart;
}

bool Pool::spawn(const Job& j, std::string& error) {
    const std::string base = stem(j);
    std::vector<std::string> args = {s_.program,   "sim",
                                     "--build",    s_.buildFile,
                                     "--scene",    std::to_string(j.scene),
                                     "--seed",     std::to_string(j.seed),
                                     "--autoplay", "--levels",
                                     "1",          "--stats",
                                     "--trace",    base + ".jsonl"};
    if (j.idle) args.push_back("--no-input");
    if (s_.storeFrom.empty()) {
        args.push_back("--fresh");
    } else {
        if (!copyStore(s_.storeFrom, base + ".store.db", error)) return false;
        args.insert(args.end(), {"--store", base + ".store.db"});
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The worker's output goes to its log, opened here so that a folder we cannot write in is
    // named as such rather than taken for a program that does not start.
    const std::string log = base + ".log";
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd < 0) {
        error = "balance: cannot start a worker: cannot write its log in " + s_.runsDir.string() + ": " +
                std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, logFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, s_.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(logFd);
    if (rc != 0) {
        error = s_.program + ": cannot start a worker: " + std::strerror(rc);
        return false;
    }
    running_[pid] = {j, std::chrono::steady_clock::now() + timeout_};
    return true;
}

// Kills the workers past their deadline (each once).
void Pool::stopLate() {
    const auto now = std::chrono::steady_clock::now();
    for (auto& [p, w] : running_)
        if (!w.stopped && now >= w.deadline) {
            ::kill(p, SIGKILL);
            w.stopped = true;
        }
}

void Pool::collect(const Job& j, int status, bool stopped) {
    const std::string base = stem(j);
    if (stopped) keepPartialTrace(base + ".jsonl");
    BalanceRun& run = j.idle ? idleRuns_[j.index] : runs_[j.index];
    {
        std::ifstream trace(base + ".jsonl");
        readRunTrace(trace, run);
    }
    run.timedOut = stopped;
    // An idle run's loss is what it should be: only its outcome counts, and nothing of it is kept.
    if (j.idle || judge(run, base, status, stopped)) { // the files are kept only for runs that need a look
        std::error_code ec;
        fs::remove(base + ".jsonl", ec);
        fs::remove(base + ".log", ec);
    }
    if (!s_.storeFrom.empty()) removeStore(base + ".store.db");
    progress_.update(++finished_, notWon_, elapsed());
}

// Whether a run won: its trace says so and its worker exited with 0. Else why not, in its failure.
bool Pool::judge(BalanceRun& run, const std::string& base, int status, bool stopped) {
    const bool exited = WIFEXITED(status);
    const int code = exited ? WEXITSTATUS(status) : -1;
    if (code != 0) run.won = false;
    if (run.won) return true;
    ++notWon_;
    std::ifstream log(base + ".log");
    std::string last;
    for (std::string line; std::getline(log, line);)
        if (!line.empty()) last = line;
    run.failure = stopped
                      ? "timed out: stopped after " + balance::number(s_.timeoutSeconds) + " s of wall time"
                  : !exited ? "the worker was killed by signal " + std::to_string(WTERMSIG(status))
                  : run.done.is_object() ? run.done.value("line", std::string("not won"))
                                         : (last.empty() ? "no result" : last);
    return false;
}

} // namespace

bool playRuns(const WorkerPoolSettings& settings, std::vector<BalanceRun>& runs,
              std::vector<BalanceRun>& idleRuns, std::ostream& err, std::string& error) {
    std::deque<Job> queue;
    for (std::size_t i = 0; i < runs.size(); ++i)
        queue.push_back({runs[i].scene, runs[i].seed, i});
    for (std::size_t i = 0; i < idleRuns.size(); ++i)
        queue.push_back({idleRuns[i].scene, idleRuns[i].seed, i, true});
    std::stable_sort(queue.begin(), queue.end(),
                     [](const Job& a, const Job& b) { return a.scene > b.scene; });
    return Pool(settings, runs, idleRuns, err, queue.size()).run(std::move(queue), error);
}

} // namespace sf
