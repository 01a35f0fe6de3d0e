// Persistent int and float settings under string keys; a read of a missing key gives the
// reader's default. A file written by another program (or an older one) may hold a value of
// the other type or beyond the type's range under a key: the typed reads (readInt,
// readFloat) keep what can be kept of it and say what was wrong, for the owner to report. The file store is
// SQLite (WAL) in the user's data directory, its writes batched into one transaction per frame: a write is
// visible at once and durable by the end of its frame. Tests use the in-memory store. Every write is traced.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sf {

class Trace;

// A store that cannot be opened or read; the message names its path.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a typed read found under a key: the value kept, and what was wrong with the stored
// value (empty when it was of the type asked for and within its range, or absent).
template <class T> struct StoredValue {
    bool present = false; // the key exists (of either type)
    T value{};            // the reader's default when absent or when nothing could be kept
    std::string problem;  // e.g. "holds 4294967298, beyond the range of an int; read as 2147483647"
};

class SettingsStore {
public:
    virtual ~SettingsStore();
    static std::unique_ptr<SettingsStore> inMemory();
    // Opens or creates the database at `path` (its folder is created); throws StoreError.
    static std::unique_ptr<SettingsStore> openFile(const std::string& path);
    // $XDG_DATA_HOME/sawfield/settings.db, else ~/.local/share/sawfield/settings.db
    static std::string defaultPath();
    static std::string dataDirectory();

    // A key holds one type; reading it as the other type gives the default. A value beyond
    // the type's range (only a file can hold one) is clamped into it.
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0) const;
    // Typed reads: a value of the other type is converted where it can be (a float's whole
    // part, clamped into the int range; an int as the nearest float), one beyond the range is
    // clamped, a float that is not a number keeps the default; `problem` says which.
    StoredValue<int> readInt(std::string_view key, int defaultValue = 0) const;
    StoredValue<float> readFloat(std::string_view key, float defaultValue = 0) const;
    bool hasKey(std::string_view key) const;
    // A write replaces the key's type too. One the file refuses throws StoreError.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);

    // Makes this frame's writes durable (the frame calls it at its end; so does the
    // destructor). Throws StoreError when the file refuses.
    virtual void commit() {}
    void setTrace(Trace* trace) { trace_ = trace; }

protected:
    // As the file holds it: 64-bit integers and doubles, so that a value beyond our types'
    // range is seen as such instead of being cut.
    struct Value {
        bool isFloat = false;
        std::int64_t i = 0;
        double f = 0;
    };
    virtual void written(const std::string& key, const Value& value) {}
    std::map<std::string, Value, std::less<>> values_;

private:
    Trace* trace_ = nullptr;
};

} // namespace sf
