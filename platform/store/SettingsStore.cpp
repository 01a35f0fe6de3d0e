#include "platform/store/SettingsStore.h"

#include "platform/services/Trace.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>

namespace sf {

namespace {

// Trace floats at their shortest float spelling (0.1, not 0.10000000149011612).
double shortestDouble(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return v;
    *end = '\0';
    return std::strtod(buf, nullptr);
}

// The SQLite file store. Every row is read into the map at open; reads never touch the file.
// Writes wait, each key's last value only, until the frame's commit(), which writes them in one
// transaction: a burst of writes costs one statement per key and one commit. WAL with synchronous=NORMAL
// keeps a commit durable when the game crashes (only a power cut may lose the last frames).
class SqliteStore final : public SettingsStore {
public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(path_).parent_path();
        std::error_code ec;
        if (!folder.empty()) fs::create_directories(folder, ec);
        if (ec) fail("cannot create its folder " + folder.string() + ": " + ec.message());
        if (fs::is_directory(path_, ec)) fail("is a directory, expected a settings database file");

        sqlite3* db = nullptr;
        const int rc =
            sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db_.reset(db); // closed on every way out, a throw from this constructor included
        if (rc != SQLITE_OK) fail(std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_busy_timeout(db, 2000);
        doing_ = "cannot open it as a settings database: ";
        // The first statement reads the header: a file that is no database fails here.
        if (queryText("PRAGMA journal_mode=WAL") != "wal") fail("cannot switch to WAL journal mode");
        exec("PRAGMA synchronous=NORMAL");
        exec("CREATE TABLE IF NOT EXISTS settings ("
             "key TEXT PRIMARY KEY NOT NULL, "
             "type TEXT NOT NULL CHECK (type IN ('int', 'float')), "
             "value NOT NULL)");
        doing_ = "cannot read the settings table: ";
        load();
        upsert_ = prepare("INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");
        doing_ = "";
    }

    ~SqliteStore() override {
        try {
            commit();
        } catch (const StoreError& e) {
            std::cerr << e.what() << '\n'; // a destructor has no one else to tell
        }
    }

    void commit() override {
        if (pending_.empty()) return;
        // Only each key's last value of the frame reaches the file: a win that pays three hundred
        // coins writes "Money" once, not three hundred times.
        std::map<std::string, Value, std::less<>> writes;
        writes.swap(pending_);
        exec("BEGIN");
        try {
            for (const auto& [key, value] : writes)
                upsert(key, value);
        } catch (const StoreError&) {
            exec("ROLLBACK"); // the frame's writes go together or not at all
            throw;
        }
        exec("COMMIT");
    }

protected:
    void written(const std::string& key, const Value& value) override { pending_[key] = value; }

private:
    void upsert(const std::string& key, const Value& value) {
        sqlite3_stmt* s = upsert_.get();
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, value.isFloat ? "float" : "int", -1, SQLITE_STATIC);
        if (value.isFloat)
            sqlite3_bind_double(s, 3, value.f);
        else
            sqlite3_bind_int64(s, 3, value.i);
        if (sqlite3_step(s) != SQLITE_DONE) fail("cannot write \"" + key + "\": " + sqlite3_errmsg(db()));
    }

    struct CloseDb {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    sqlite3* db() const { return db_.get(); }

    [[noreturn]] void fail(const std::string& what) const { throw StoreError(path_ + ": " + doing_ + what); }

    Statement prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db(), sql, -1, &s, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db()));
        return Statement(s);
    }

    void exec(const char* sql) {
        Statement s = prepare(sql);
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) fail(sqlite3_errmsg(db()));
    }

    std::string queryText(const char* sql) {
        Statement s = prepare(sql);
        const int rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW)
            fail(rc == SQLITE_DONE ? "no answer to " + std::string(sql) : sqlite3_errmsg(db()));
        const auto* text = sqlite3_column_text(s.get(), 0);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

    void load() {
        Statement s = prepare("SELECT key, type, value FROM settings");
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            const std::string key = columnText(s.get(), 0);
            const std::string type = columnText(s.get(), 1);
            const int kind = sqlite3_column_type(s.get(), 2);
            Value v;
            if (type == "int" && kind == SQLITE_INTEGER) {
                v.i = sqlite3_column_int64(s.get(), 2);
            } else if (type == "float" && (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER)) {
                v.isFloat = true;
                v.f = sqlite3_column_double(s.get(), 2);
            } else {
                fail("setting \"" + key + "\": expected an int or a float value, got type \"" + type +
                     "\" with a value of the wrong kind");
            }
            values_[key] = v;
        }
        if (rc != SQLITE_DONE) fail(sqlite3_errmsg(db()));
    }

    static std::string columnText(sqlite3_stmt* s, int column) {
        const auto* text = sqlite3_column_text(s, column);
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, column)) : "";
    }

    std::string path_;
    const char* doing_ = "";               // what the open was doing, for its error messages
    std::unique_ptr<sqlite3, CloseDb> db_; // declared before the statement, so closed after it
    Statement upsert_;
    std::map<std::string, Value, std::less<>> pending_; // this frame's last value of each key written
};

} // namespace

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore());
}

std::unique_ptr<SettingsStore> SettingsStore::openFile(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

std::string SettingsStore::dataDirectory() {
    // XDG base directories: a relative XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/sawfield";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/sawfield";
    throw StoreError("cannot find the data directory: neither XDG_DATA_HOME nor HOME is set");
}

std::string SettingsStore::defaultPath() {
    return dataDirectory() + "/settings.db";
}

namespace {

constexpr auto kIntMin = std::numeric_limits<int>::min();
constexpr auto kIntMax = std::numeric_limits<int>::max();
constexpr double kFloatMax = std::numeric_limits<float>::max();

// The shortest spelling that reads back as the same number, in its own precision.
template <class T> std::string spell(T v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

int clampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, kIntMin, kIntMax));
}

// A float's whole part within the int range; not a number has none.
std::optional<int> wholePart(double v) {
    if (std::isnan(v)) return std::nullopt;
    if (v <= kIntMin) return kIntMin;
    if (v >= kIntMax) return kIntMax;
    return static_cast<int>(std::trunc(v));
}

// Only a finite double can lie beyond the float range; infinities and not-a-number stay.
float clampToFloat(double v) {
    return static_cast<float>(std::isfinite(v) ? std::clamp(v, -kFloatMax, kFloatMax) : v);
}

} // namespace

StoredValue<int> SettingsStore::readInt(std::string_view key, int defaultValue) const {
    StoredValue<int> out;
    out.value = defaultValue;
    const auto it = values_.find(key);
    if (it == values_.end()) return out;
    out.present = true;
    const Value& v = it->second;
    if (!v.isFloat) {
        out.value = clampToInt(v.i);
        if (out.value != v.i)
            out.problem = "holds " + std::to_string(v.i) + ", beyond the range of an int; read as " +
                          std::to_string(out.value);
        return out;
    }
    const std::optional<int> whole = wholePart(v.f);
    if (whole) out.value = *whole;
    out.problem =
        "holds the float " + spell(v.f) + " where an int is expected; read as " + std::to_string(out.value);
    return out;
}

StoredValue<float> SettingsStore::readFloat(std::string_view key, float defaultValue) const {
    StoredValue<float> out;
    out.value = defaultValue;
    const auto it = values_.find(key);
    if (it == values_.end()) return out;
    out.present = true;
    const Value& v = it->second;
    if (!v.isFloat) {
        out.value = static_cast<float>(v.i);
        out.problem = "holds the int " + std::to_string(v.i) + " where a float is expected; read as " +
                      spell(out.value);
        return out;
    }
    out.value = clampToFloat(v.f);
    if (std::isfinite(v.f) && std::abs(v.f) > kFloatMax)
        out.problem = "holds " + spell(v.f) + ", beyond the range of a float; read as " + spell(out.value);
    return out;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    return it != values_.end() && !it->second.isFloat ? clampToInt(it->second.i) : defaultValue;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->second.isFloat ? clampToFloat(it->second.f) : defaultValue;
}

bool SettingsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::setInt(std::string_view key, int value) {
    const Value v{.isFloat = false, .i = value};
    std::string k(key);
    values_[k] = v;
    written(k, v);
    if (trace_) trace_->emit("setting", {{"key", k}, {"type", "int"}, {"value", value}});
}

void SettingsStore::setFloat(std::string_view key, float value) {
    const Value v{.isFloat = true, .f = value};
    std::string k(key);
    values_[k] = v;
    written(k, v);
    if (trace_) trace_->emit("setting", {{"key", k}, {"type", "float"}, {"value", shortestDouble(value)}});
}

} // namespace sf
