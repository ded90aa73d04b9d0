#pragma once

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace host::platform {

// Small user values (switches, the chosen language, markers) kept by key in
// an SQLite file.
//
// Each key holds one value, an integer or a string: a later Set replaces the
// value and its type, and a Get of the other type returns its default, as it
// does for a missing key. Keys and strings are byte strings, stored and
// compared exactly. Every Set and Delete is committed before it returns, so
// it survives the process being killed.
//
// Opening throws std::runtime_error naming the path; later database failures
// are logged, and reads then return their default.
class PersistentStore {
public:
    // Creates the file and its directory when missing.
    explicit PersistentStore(const std::string& path);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

private:
    struct DatabaseCloser {
        void operator()(sqlite3* database) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    Statement Prepare(const char* sql) const;
    bool Step(const Statement& statement) const;  // true on a row
    Statement Find(std::string_view key) const;    // positioned on the key's row, or null
    void LogFailure() const;

    std::string mPath;
    std::unique_ptr<sqlite3, DatabaseCloser> mDatabase;
};

}  // namespace host::platform
