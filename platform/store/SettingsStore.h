// Persistent int and float settings under string keys; a read of a missing key gives the
// reader's default. The file store is SQLite (WAL) in the user's data directory, its
// writes batched into one transaction per frame: a write is visible at once and durable
// by the end of its frame. Tests use the in-memory store. Every write is traced.
#pragma once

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

class SettingsStore {
public:
    virtual ~SettingsStore();
    static std::unique_ptr<SettingsStore> inMemory();
    // Opens or creates the database at `path` (its folder is created); throws StoreError.
    static std::unique_ptr<SettingsStore> openFile(const std::string& path);
    // $XDG_DATA_HOME/sawfield/settings.db, else ~/.local/share/sawfield/settings.db
    static std::string defaultPath();
    static std::string dataDirectory();

    // A key holds one type; reading it as the other type gives the default.
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0) const;
    bool hasKey(std::string_view key) const;
    // A write replaces the key's type too. One the file refuses throws StoreError.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);

    // Makes this frame's writes durable (the frame calls it at its end; so does the
    // destructor). Throws StoreError when the file refuses.
    virtual void commit() {}
    void setTrace(Trace* trace) { trace_ = trace; }

protected:
    struct Value {
        bool isFloat = false;
        int i = 0;
        float f = 0;
    };
    virtual void written(const std::string& key, const Value& value) {}
    std::map<std::string, Value, std::less<>> values_;

private:
    Trace* trace_ = nullptr;
};

} // namespace sf
