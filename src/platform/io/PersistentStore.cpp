#include "platform/io/PersistentStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/base/Log.h"

namespace host::platform {
namespace {

// Keys and strings are blobs so that every byte string round-trips and
// compares exactly; the value column has no type, so an integer stays one.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key BLOB PRIMARY KEY NOT NULL, value NOT NULL)";

void BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
    // A null pointer would bind NULL rather than an empty blob.
    sqlite3_bind_blob(statement, index, bytes.empty() ? "" : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_STATIC);
}

}  // namespace

void PersistentStore::DatabaseCloser::operator()(sqlite3* database) const { sqlite3_close(database); }

void PersistentStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

PersistentStore::PersistentStore(const std::string& path) : mPath(path) {
    const auto directory = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!directory.empty()) std::filesystem::create_directories(directory, error);
    if (error) throw std::runtime_error("cannot open persistent store " + path + ": " + error.message());

    sqlite3* database = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    mDatabase.reset(database);  // the handle exists even when opening failed
    if (opened != SQLITE_OK || sqlite3_exec(database, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open persistent store " + path + ": " + sqlite3_errmsg(database));
}

int PersistentStore::GetInt(std::string_view key, int defaultValue) const {
    const auto row = Find(key);
    if (!row || sqlite3_column_type(row.get(), 0) != SQLITE_INTEGER) return defaultValue;
    return sqlite3_column_int(row.get(), 0);
}

void PersistentStore::SetInt(std::string_view key, int value) {
    if (const auto statement = Prepare("INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)")) {
        BindBytes(statement.get(), 1, key);
        sqlite3_bind_int(statement.get(), 2, value);
        Step(statement);
    }
}

std::string PersistentStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto row = Find(key);
    if (!row || sqlite3_column_type(row.get(), 0) != SQLITE_BLOB) return std::string(defaultValue);
    return std::string(static_cast<const char*>(sqlite3_column_blob(row.get(), 0)),
                       static_cast<std::size_t>(sqlite3_column_bytes(row.get(), 0)));
}

void PersistentStore::SetString(std::string_view key, std::string_view value) {
    if (const auto statement = Prepare("INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)")) {
        BindBytes(statement.get(), 1, key);
        BindBytes(statement.get(), 2, value);
        Step(statement);
    }
}

bool PersistentStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void PersistentStore::DeleteKey(std::string_view key) {
    if (const auto statement = Prepare("DELETE FROM prefs WHERE key = ?1")) {
        BindBytes(statement.get(), 1, key);
        Step(statement);
    }
}

void PersistentStore::DeleteAll() {
    if (const auto statement = Prepare("DELETE FROM prefs")) Step(statement);
}

PersistentStore::Statement PersistentStore::Prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(mDatabase.get(), sql, -1, &statement, nullptr) != SQLITE_OK) LogFailure();
    return Statement(statement);
}

bool PersistentStore::Step(const Statement& statement) const {
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE) LogFailure();
    return result == SQLITE_ROW;
}

PersistentStore::Statement PersistentStore::Find(std::string_view key) const {
    auto statement = Prepare("SELECT value FROM prefs WHERE key = ?1");
    if (!statement) return nullptr;
    BindBytes(statement.get(), 1, key);
    if (!Step(statement)) return nullptr;
    return statement;
}

void PersistentStore::LogFailure() const {
    Log::Error("persistent store " + mPath + ": " + sqlite3_errmsg(mDatabase.get()));
}

}  // namespace host::platform
