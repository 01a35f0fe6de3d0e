// The settings store: reads and defaults, one type per key, the SQLite file surviving a
// reopen and a crash, the frame's commit, stores that cannot be opened, and the trace.
#include "support/SceneFixture.h"

#include "platform/services/Trace.h"
#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

namespace sf::test {
namespace {

namespace fs = std::filesystem;

// Owns a fresh folder on disk and deletes it with its contents, so tests share no files. Stores
// and connections inside it should be gone before it is.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "sawfield-store-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, so it needs a
        // writable buffer and not a literal.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A second, independent connection: what the next run of the game would see on disk.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        // SQLite creates a missing file here but not missing folders, so a caller has to make the
        // parent folder first.
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawDb() { sqlite3_close(db_); }
    void exec(const char* sql) {
        // A failed assertion only returns from this function; the calling test carries on and is
        // reported as failed.
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // The first column of the first row, or nothing.
    std::optional<std::string> text(const char* sql) {
        sqlite3_stmt* s = nullptr;
        std::optional<std::string> out;
        // A statement that fails to prepare and a query without rows both end as nothing, so
        // nullopt alone does not tell them apart.
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The text belongs to the statement, so it had to be copied into out before this.
        // Finalizing a null statement, as after a failed prepare, does nothing.
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// --- the same reads from both stores -------------------------------------------------------

using Factory = std::function<std::unique_ptr<SettingsStore>(const TempFolder&)>;

// Runs the same tests against each factory in the list below, so the in-memory store and the file
// store have to agree on how reads and writes behave.
class EveryStore : public ::testing::TestWithParam<Factory> {
protected:
    TempFolder folder;
    // Declared after folder because the factory needs the folder to exist, and so that the store
    // closes before the folder is deleted.
    std::unique_ptr<SettingsStore> store = GetParam()(folder);
};

TEST_P(EveryStore, ReadsGiveTheValueOfItsOwnTypeOrTheReadersDefault) {
    store->setInt("Level", 3);
    store->setFloat("Money", 12.5f);
    store->setInt("zero", 0);

    EXPECT_TRUE(store->hasKey("Level"));
    EXPECT_TRUE(store->hasKey("zero"));
    EXPECT_FALSE(store->hasKey("Missing"));
    EXPECT_FALSE(store->hasKey("level")); // keys are case-sensitive

    EXPECT_EQ(store->getInt("Level"), 3);
    EXPECT_EQ(store->getInt("Level", 9), 3);
    EXPECT_EQ(store->getInt("zero", 9), 0); // a stored 0 is no missing key
    EXPECT_FLOAT_EQ(store->getFloat("Money"), 12.5f);
    EXPECT_EQ(store->getInt("Missing"), 0);
    EXPECT_EQ(store->getInt("Missing", 7), 7);
    EXPECT_FLOAT_EQ(store->getFloat("Missing", 1.5f), 1.5f);
    // The other type reads as absent.
    EXPECT_EQ(store->getInt("Money", 7), 7);
    EXPECT_FLOAT_EQ(store->getFloat("Level", 2.5f), 2.5f);
}

TEST_P(EveryStore, AWriteOfTheOtherTypeReplacesTheType) {
    store->setInt("k", 4);
    // A key holds one value of one type: after this write the int 4 is gone and getInt falls back
    // to its default, -1. Writing an int again turns it back.
    store->setFloat("k", 0.25f);
    EXPECT_EQ(store->getInt("k", -1), -1);
    EXPECT_FLOAT_EQ(store->getFloat("k"), 0.25f);
    store->setInt("k", 5);
    EXPECT_EQ(store->getInt("k"), 5);
    EXPECT_FLOAT_EQ(store->getFloat("k", -1), -1);
}

// The name function goes by position, so the in-memory factory has to stay first in the list.
INSTANTIATE_TEST_SUITE_P(Stores, EveryStore,
                         ::testing::Values(Factory([](const TempFolder&) {
                                               return SettingsStore::inMemory();
                                           }),
                                           Factory([](const TempFolder& f) {
                                               return SettingsStore::openFile(f / "settings.db");
                                           })),
                         [](const auto& info) { return info.index == 0 ? "InMemory" : "File"; });

// --- the file ------------------------------------------------------------------------------

class FileStoreTest : public ::testing::Test {
protected:
    // Has to come before path, which is built from it.
    TempFolder folder;
    std::string path = folder / "data/sawfield/settings.db"; // the folders do not exist yet
};

TEST_F(FileStoreTest, ValuesSurviveAReopen) {
    // The quote, the bracket and the SQL after them would break a statement that pasted the key
    // into its text. The last two bytes are one non-ASCII letter in UTF-8.
    const std::string odd = "Robert'); DROP TABLE settings;--\"\xc3\xa7";
    {
        // The block closes this store, so the reads further down can only come from the file.
        auto store = SettingsStore::openFile(path);
        store->setInt("Level", 12);
        store->setInt("min", std::numeric_limits<int>::min());
        store->setFloat("Money", 0.1f);
        // Just below the largest float, about 3.4028e38, so any rounding upwards on the way to
        // disk and back would show.
        store->setFloat("big", 3.4e38f);
        // Written with both types before a single commit; only the later one, the float, may be
        // found after the reopen.
        store->setInt("both", 1);
        store->setFloat("both", 2.5f);
        store->setInt(odd, 42);
        store->commit();
    }
    EXPECT_TRUE(fs::exists(path));
    // The journal mode is kept in the database file itself, which is why a separate connection can
    // ask for it.
    EXPECT_EQ(RawDb(path).text("PRAGMA journal_mode"), "wal");

    auto store = SettingsStore::openFile(path);
    EXPECT_EQ(store->getInt("Level"), 12);
    EXPECT_EQ(store->getInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->getFloat("Money"), 0.1f); // exactly the float written
    EXPECT_EQ(store->getFloat("big"), 3.4e38f);
    EXPECT_EQ(store->getInt("both", -1), -1);
    EXPECT_EQ(store->getFloat("both"), 2.5f);
    EXPECT_EQ(store->getInt(odd), 42);
    EXPECT_FALSE(store->hasKey("Missing"));
}

TEST_F(FileStoreTest, TypedReadsKeepWhatCanBeKeptOfAValueOfTheOtherTypeOrBeyondTheRangeAndSaySo) {
    struct Case {
        const char* type;
        const char* value;
        bool asInt; // read with readInt, else readFloat
        // A double holds each expected int and float exactly, so one field serves both kinds of
        // read and is cast back before comparing.
        double kept;
        // The exact wording expected; empty means the value was read without complaint.
        const char* problem;
    };
    // Values out of range go to the nearest limit and fractions are cut towards zero. 4294967298
    // is 2 to the power 32 plus 2, so merely keeping the low 32 bits would give 2 instead of
    // 2147483647; -2.5 gives -2.
    const std::vector<Case> cases = {
        {"int", "7", true, 7, ""},
        {"int", "4294967298", true, 2147483647,
         "holds 4294967298, beyond the range of an int; read as 2147483647"},
        {"int", "-4294967298", true, -2147483648.0,
         "holds -4294967298, beyond the range of an int; read as -2147483648"},
        {"float", "3.0", true, 3, "holds the float 3 where an int is expected; read as 3"},
        {"float", "-2.5", true, -2, "holds the float -2.5 where an int is expected; read as -2"},
        {"float", "1e300", true, 2147483647,
         "holds the float 1e+300 where an int is expected; read as 2147483647"},
        {"float", "0.25", false, 0.25, ""},
        {"float", "-1e30", false, -1e30f,
         ""}, // a float, in range: whether it makes sense is the owner's call
        {"float", "1e300", false, 3.4028234663852886e38,
         "holds 1e+300, beyond the range of a float; read as 3.4028235e+38"},
        {"int", "250", false, 250, "holds the int 250 where a float is expected; read as 250"},
    };
    {
        auto store = SettingsStore::openFile(path); // makes the table
    }
    RawDb db(path);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Rows are inserted directly because setInt and setFloat could not hold such values. The
        // value stands unquoted, so SQLite sees a number: 7 is an integer literal, 3.0 a real one.
        const std::string sql = "INSERT INTO settings VALUES ('k" + std::to_string(i) + "', '" +
                                cases[i].type + "', " + cases[i].value + ")";
        db.exec(sql.c_str());
    }
    // Opened only after the rows are in, since opening already examines them, as the case with an
    // unknown type further down shows.
    auto store = SettingsStore::openFile(path);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        const std::string key = "k" + std::to_string(i);
        if (c.asInt) {
            const StoredValue<int> v = store->readInt(key, -1);
            EXPECT_TRUE(v.present);
            EXPECT_EQ(v.value, static_cast<int>(c.kept));
            EXPECT_EQ(v.problem, c.problem);
            // The plain read keeps its rules (the other type is absent), but never cuts a value.
            EXPECT_EQ(store->getInt(key, -1), std::string(c.type) == "int" ? v.value : -1);
        } else {
            const StoredValue<float> v = store->readFloat(key, -1);
            EXPECT_EQ(v.value, static_cast<float>(c.kept));
            EXPECT_EQ(v.problem, c.problem);
            // The int row 250 is the one that differs here: readFloat converts it to 250, while
            // getFloat treats it as absent and gives -1.
            EXPECT_EQ(store->getFloat(key, -1), std::string(c.type) == "float" ? v.value : -1);
        }
    }
    // A missing key is no problem to report: the default comes back with present false and an
    // empty message.
    const StoredValue<int> absent = store->readInt("Missing", 9);
    EXPECT_FALSE(absent.present);
    EXPECT_EQ(absent.value, 9);
    EXPECT_EQ(absent.problem, "");
}

TEST_F(FileStoreTest, WritesAreBatchedUntilCommitAndThenDurableWithoutAClose) {
    auto store = SettingsStore::openFile(path);
    store->setInt("Level", 2);
    store->setInt("Level", 3);
    EXPECT_EQ(store->getInt("Level"), 3); // visible at once to the game
    RawDb other(path);
    // The write sits in an open transaction, which another connection cannot see. The same query
    // after the commit finds the row, so the commit alone makes the difference.
    EXPECT_EQ(other.text("SELECT value FROM settings WHERE key = 'Level'"), std::nullopt);

    store->commit();
    // The first store is still open, as if the game had crashed right after the frame.
    EXPECT_EQ(other.text("SELECT value FROM settings WHERE key = 'Level'"), "3");
    // This second store is opened while the first is still alive, so it depends on nothing that
    // closing the first would write.
    EXPECT_EQ(SettingsStore::openFile(path)->getInt("Level"), 3);

    store->setInt("Level", 4); // the next frame opens a new transaction
    store->setInt("Bonus", 1); // a key's last write of the frame decides its type too
    store->setFloat("Bonus", 2.5f);
    store->commit();
    EXPECT_EQ(other.text("SELECT value FROM settings WHERE key = 'Level'"), "4");
    // Joins both columns into one text, so a float value left beside the old int type would fail
    // too.
    EXPECT_EQ(other.text("SELECT type || ' ' || value FROM settings WHERE key = 'Bonus'"), "float 2.5");
}

TEST_F(FileStoreTest, TheWorldCommitsAtTheEndOfEveryFrame) {
    // The world takes over the store and is still alive at the check below, so the value must have
    // been committed by the frame and not by a destructor.
    World world({}, SettingsStore::openFile(path));
    world.store().setFloat("Money", 7.5f);
    world.frame(1.0 / 60.0);
    EXPECT_EQ(RawDb(path).text("SELECT value FROM settings WHERE key = 'Money'"), "7.5");
}

TEST_F(FileStoreTest, TheDestructorCommits) {
    // The temporary store dies at the end of this statement, with no call to commit, before the
    // next line opens the file again.
    SettingsStore::openFile(path)->setInt("upg0", 2);
    EXPECT_EQ(SettingsStore::openFile(path)->getInt("upg0"), 2);
}

TEST_F(FileStoreTest, AStoreThatCannotBeOpenedOrReadIsAnErrorNamingItsPath) {
    struct Case {
        const char* name;
        // Receives the full path of the database file and puts the obstacle in place before the
        // store is opened.
        std::function<void(const std::string& path)> prepare;
        // Only a part of the message, since the rest of the wording is not checked beyond the path
        // in front.
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a directory", [](const std::string& p) { fs::create_directories(p); }, "is a directory"},
        {"not a database",
         [](const std::string& p) {
             fs::create_directories(fs::path(p).parent_path());
             std::ofstream(p) << "this is a text file, long enough to fill a database header.......\n";
         },
         "file is not a database"},
        {"a folder that is a file",
         [](const std::string& p) {
             fs::create_directories(fs::path(p).parent_path().parent_path());
             // Puts a file where the parent folder of the database belongs, so that folder cannot
             // be created.
             std::ofstream(fs::path(p).parent_path()) << "x";
         },
         "cannot create its folder"},
        {"another schema",
         [](const std::string& p) {
             fs::create_directories(fs::path(p).parent_path());
             // The table has the expected name but other columns, so the failure comes from using
             // a column and not from a missing table. The connection closes at the end of the
             // statement.
             RawDb(p).exec("CREATE TABLE settings (name TEXT, amount INTEGER)");
         },
         "no such column"},
        {"a row of an unknown type",
         [](const std::string& p) {
             fs::create_directories(fs::path(p).parent_path());
             RawDb db(p);
             db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY, type TEXT, value)");
             // The columns are as expected; only the type, neither int nor float, is wrong. The
             // error has to name the key so that the row can be found.
             db.exec("INSERT INTO settings VALUES ('Money', 'text', 'lots')");
         },
         "setting \"Money\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name becomes a folder of its own, so what one case leaves on disk cannot
        // affect the next.
        const std::string p = folder / (std::string(c.name) + "/sawfield/settings.db");
        c.prepare(p);
        try {
            SettingsStore::openFile(p);
            // Reached only when opening did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "opened";
        } catch (const StoreError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the path.
            EXPECT_EQ(message.rfind(p + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

TEST_F(FileStoreTest, AnUnreadableFileIsAnError) {
    // Permission bits do not stop root, so the open below would succeed and the test would fail
    // for no good reason.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    SettingsStore::openFile(path)->setInt("Level", 1);
    // The folder keeps its own permissions, and those decide about deletion, so the cleanup can
    // still remove this file.
    fs::permissions(path, fs::perms::none);
    EXPECT_THROW(SettingsStore::openFile(path), StoreError);
}

// --- paths and the trace -------------------------------------------------------------------

class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        // Copied, because a later setenv may invalidate the pointer. An unset variable leaves old_
        // empty, which differs from one set to an empty string.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    // Puts back the earlier state, including unset, so other tests in the same process see the
    // environment they started with.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    void set(const char* value) { value ? setenv(name_, value, 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name has to outlive this object; the string literals used
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsStorePaths, TheDataDirectoryFollowsXdgThenHome) {
    ScopedEnv xdg("XDG_DATA_HOME"), home("HOME");
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    // An absolute XDG path wins. Unset, empty and relative ones fall back to .local/share under
    // the home folder, so the last three rows expect the same result.
    for (const Case& c : std::vector<Case>{
             {"/xdg/data", "/home/ann", "/xdg/data/sawfield"},
             {nullptr, "/home/ann", "/home/ann/.local/share/sawfield"},
             {"", "/home/ann", "/home/ann/.local/share/sawfield"},
             {"relative/data", "/home/ann", "/home/ann/.local/share/sawfield"}, // relative ones are ignored
         }) {
        // A null pointer cannot be made into a string, so the unset case needs a text of its own.
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(SettingsStore::dataDirectory(), c.folder);
        EXPECT_EQ(SettingsStore::defaultPath(), std::string(c.folder) + "/settings.db");
    }
    // With both variables unset there is nothing to build a path from, and an error is expected
    // instead of some fallback folder.
    xdg.set(nullptr);
    home.set(nullptr);
    EXPECT_THROW(SettingsStore::dataDirectory(), StoreError);
}

TEST(SettingsStoreTrace, EveryWriteIsTracedWithKeyTypeAndValue) {
    // Declared before the store, which is given its address, so it is destroyed after the store.
    Trace trace;
    // Recording is switched on before the first write, so the list compared at the end starts with
    // it.
    trace.record(true);
    auto store = SettingsStore::inMemory();
    store->setTrace(&trace);
    store->setInt("Level", 3);
    store->setFloat("Money", 0.1f);
    store->setInt("Level", 3); // the same value again is still a write
    (void)store->getInt("Level");
    (void)store->hasKey("Money");

    std::vector<std::string> lines;
    for (auto& e : trace.recorded())
        lines.push_back(e.line());
    // Three writes give three lines in the order made, and the two reads add none. No frame has
    // run, so time and frame stay 0. The float prints as 0.1 and not with the extra digits of its
    // exact binary value.
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            R"({"t": 0.000, "frame": 0, "event": "setting", "key": "Level", "type": "int", "value": 3})",
            R"({"t": 0.000, "frame": 0, "event": "setting", "key": "Money", "type": "float", "value": 0.1})",
            R"({"t": 0.000, "frame": 0, "event": "setting", "key": "Level", "type": "int", "value": 3})",
        }));
}

} // namespace
} // namespace sf::test
