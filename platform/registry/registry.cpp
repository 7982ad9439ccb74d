/*
 * Keeps a tree of keys with named, typed values in an SQLite file and serves it through
 * registry-style calls. Opening or creating a key goes through OpenKey, which opens a fresh
 * database connection, finds or inserts the path's row and registers the new handle in g_handles.
 * Value calls go through Resolve, which checks the handle and its access rights, then run one
 * statement on that handle's connection. The handle set, guarded by g_handleLock, is the state
 * that threads share within a process. Between processes the file is shared, and SQLite's
 * transactions keep it consistent.
 */
#include "platform/registry/registry.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/base/device_folders.h"

namespace plat {

// What an HKEY points to, apart from the predefined root. It owns its connection, which the
// destructor closes, so it must not be copied.
class RegistryKey {
public:
    sqlite3* db = nullptr;
    // Row in reg_keys; the values of this key refer to it as key_id.
    sqlite3_int64 id = 0;
    // Full UTF-8 path from the root's name down, in the letter case the caller used, which may
    // differ from the stored one.
    std::string path;
    // Rights asked for at opening; Resolve compares them with what a value operation needs.
    REGSAM access = 0;

    ~RegistryKey() {
        if (db != nullptr) {
            sqlite3_close_v2(db);
        }
    }
};

namespace {

// Both the path of the root's row and the prefix of the stored paths. With another name here, keys
// in an existing database would no longer be found.
constexpr const char* kRootName = "HKEY_LOCAL_MACHINE";
// How long a writer waits for another process's transaction.
constexpr int kBusyTimeoutMs = 10000;

// NOCASE on path and name makes lookups and uniqueness ignore ASCII case. The UNIQUE path is what
// INSERT OR IGNORE relies on, and the primary key (key_id, name) is the conflict target of
// RegSetValueExW's update.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    "  id INTEGER PRIMARY KEY,"
    "  path TEXT NOT NULL UNIQUE COLLATE NOCASE);"
    "CREATE TABLE IF NOT EXISTS reg_values("
    "  key_id INTEGER NOT NULL REFERENCES reg_keys(id),"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key_id, name)) WITHOUT ROWID;";

// Handles given out and not yet closed: a stale or foreign handle is
// refused instead of being followed.
std::mutex g_handleLock;
std::set<RegistryKey*> g_handles;

bool IsRoot(HKEY key) {
    return key == HKEY_LOCAL_MACHINE;
}

// Looks the pointer up without following it, so a closed handle can be tested. Callers do this
// before they read any field of the key.
bool IsLive(HKEY key) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    return g_handles.count(key) != 0;
}

// A prepared statement that finalises itself.
class Statement {
public:
    // A failed prepare leaves a null statement, so callers test ok() before binding or stepping.
    // Finalising null does nothing.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            m_stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    void BindText(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be
        // passed. Parameter numbers start at 1.
        sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The schema's version, kept in the database header; 0 for a new file.
constexpr int kSchemaVersion = 1;

// A failed read also gives 0. That only sends OpenDatabase through the set-up again, which changes
// nothing that already exists.
int SchemaVersion(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version;", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        version = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return version;
}

// Opens a connection to the registry database, making the schema on first
// use. Null on failure.
sqlite3* OpenDatabase() {
    sqlite3* db = nullptr;
    std::string file = RegistryDatabasePath().string();
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand out a connection even when opening fails, and it still has to be closed.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // The log mode is a property of the file and stays once set; should
    // another process hold it busy we keep the rollback journal, which is
    // just as safe.
    Exec(db, "PRAGMA journal_mode=WAL;");
    Exec(db, "PRAGMA synchronous=FULL;");
    if (SchemaVersion(db) == kSchemaVersion) {
        return db;
    }
    // Two processes may both see version 0. IMMEDIATE takes the write lock at once, so the second
    // waits, then finds the tables and the root row in place, and its IF NOT EXISTS and OR IGNORE
    // pass over them.
    bool ready = Exec(db, "BEGIN IMMEDIATE;") && Exec(db, kSchema);
    if (ready) {
        Statement root(db, "INSERT OR IGNORE INTO reg_keys(path) VALUES(?);");
        ready = root.ok();
        if (ready) {
            root.BindText(1, kRootName);
            ready = sqlite3_step(root.get()) == SQLITE_DONE;
        }
    }
    // The version is written inside the transaction, so it shows only together with the tables and
    // the root row. The literal 1 must match kSchemaVersion, or the set-up would run at each
    // opening.
    ready = ready && Exec(db, "PRAGMA user_version=1;") && Exec(db, "COMMIT;");
    if (!ready) {
        Exec(db, "ROLLBACK;");
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// The full path of subKey below the key whose path is base; empty
// components (doubled or outer backslashes) are passed over.
std::vector<std::string> ComponentsBelow(const std::string& base, LPCWSTR subKey) {
    std::vector<std::string> parts;
    std::wstring rest = subKey != nullptr ? subKey : L"";
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) {
            end = rest.size();
        }
        if (end > start) {
            parts.push_back(WideToUtf8(rest.substr(start, end - start)));
        }
        start = end + 1;
    }
    std::vector<std::string> paths;
    std::string path = base;
    for (const auto& p : parts) {
        path += "\\" + p;
        paths.push_back(path);
    }
    return paths;
}

// False means either that the key is missing or that the query failed; id is then left untouched.
bool FindKey(sqlite3* db, const std::string& path, sqlite3_int64* id) {
    Statement find(db, "SELECT id FROM reg_keys WHERE path = ?;");
    if (!find.ok()) {
        return false;
    }
    find.BindText(1, path);
    if (sqlite3_step(find.get()) != SQLITE_ROW) {
        return false;
    }
    *id = sqlite3_column_int64(find.get(), 0);
    return true;
}

std::string BasePath(HKEY key) {
    return IsRoot(key) ? std::string(kRootName) : key->path;
}

// Turns the finished handle over to the caller, who ends it with RegCloseKey. Registering it is
// the last step, so a handle that failed on the way does not enter the set.
LONG Hand(std::unique_ptr<RegistryKey> handle, PHKEY result) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    *result = handle.release();
    g_handles.insert(*result);
    return ERROR_SUCCESS;
}

// Opens the key at base + subKey, creating it when create is set.
LONG OpenKey(HKEY key, LPCWSTR subKey, REGSAM access, bool create, PHKEY result,
             LPDWORD disposition) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    // Must come before BasePath, which follows the pointer for anything but the root.
    if (!IsRoot(key) && !IsLive(key)) {
        return ERROR_INVALID_HANDLE;
    }
    auto handle = std::make_unique<RegistryKey>();
    handle->db = OpenDatabase();
    if (handle->db == nullptr) {
        return ERROR_REGISTRY_IO_FAILED;
    }
    sqlite3* db = handle->db;
    std::string base = BasePath(key);
    std::vector<std::string> paths = ComponentsBelow(base, subKey);
    handle->path = paths.empty() ? base : paths.back();
    handle->access = access;

    if (!create) {
        if (!FindKey(db, handle->path, &handle->id)) {
            return ERROR_FILE_NOT_FOUND;
        }
        return Hand(std::move(handle), result);
    }

    // An existing key is found without a transaction, so reopening it does not wait for the write
    // lock.
    if (FindKey(db, handle->path, &handle->id)) {
        if (disposition != nullptr) {
            *disposition = REG_OPENED_EXISTING_KEY;
        }
        return Hand(std::move(handle), result);
    }
    bool created = false;
    bool ok = Exec(db, "BEGIN IMMEDIATE;");
    if (ok) {
        Statement insert(db, "INSERT OR IGNORE INTO reg_keys(path) VALUES(?);");
        ok = insert.ok();
        for (size_t i = 0; ok && i < paths.size(); ++i) {
            // A statement that has been stepped refuses new bindings until it is reset.
            sqlite3_reset(insert.get());
            insert.BindText(1, paths[i]);
            ok = sqlite3_step(insert.get()) == SQLITE_DONE;
            // Only the last component decides. If another process added the key after the lookup
            // above, the insert is ignored, sqlite3_changes gives 0 and the key is reported as
            // opened, not created.
            created = ok && i + 1 == paths.size() && sqlite3_changes(db) > 0;
        }
    }
    // The row is read back for its id because an ignored insert yields none.
    ok = ok && FindKey(db, handle->path, &handle->id) && Exec(db, "COMMIT;");
    if (!ok) {
        Exec(db, "ROLLBACK;");
        return ERROR_REGISTRY_IO_FAILED;
    }
    if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return Hand(std::move(handle), result);
}

// A handle for a value operation: the key itself, or for a predefined
// root a temporary handle kept in temp.
RegistryKey* Resolve(HKEY key, REGSAM need, std::unique_ptr<RegistryKey>& temp, LONG* error) {
    if (IsRoot(key)) {
        HKEY opened = nullptr;
        *error = OpenKey(key, nullptr, KEY_ALL_ACCESS, false, &opened, nullptr);
        if (*error != ERROR_SUCCESS) {
            return nullptr;
        }
        {
            // temp will delete this handle itself. Left in the set, its address would still count
            // as live after that.
            std::lock_guard<std::mutex> lock(g_handleLock);
            g_handles.erase(opened);
        }
        temp.reset(opened);
        return opened;
    }
    if (!IsLive(key)) {
        *error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    // All needed bits must be present: KEY_READ (0x20019) contains KEY_QUERY_VALUE (1) but not
    // KEY_SET_VALUE (2), so a write through such a handle is denied.
    if ((key->access & need) != need) {
        *error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    return key;
}

std::string ValueName(LPCWSTR name) {
    return name != nullptr ? WideToUtf8(name) : std::string();
}

}  // namespace

std::filesystem::path RegistryDatabasePath() {
    return DeviceFolder() / "registry.db";
}

}  // namespace plat

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access,
                     LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    return plat::OpenKey(key, subKey, access, true, result, disposition);
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
    return plat::OpenKey(key, subKey, access, false, result, nullptr);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
    if (data != nullptr && dataSize == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // Declared before the statement, so the statement is finalised before a temporary connection
    // closes.
    std::unique_ptr<plat::RegistryKey> temp;
    LONG error = ERROR_SUCCESS;
    plat::RegistryKey* k = plat::Resolve(key, KEY_QUERY_VALUE, temp, &error);
    if (k == nullptr) {
        return error;
    }
    plat::Statement read(k->db, "SELECT type, data FROM reg_values WHERE key_id = ? AND name = ?;");
    if (!read.ok()) {
        return ERROR_REGISTRY_IO_FAILED;
    }
    sqlite3_bind_int64(read.get(), 1, k->id);
    read.BindText(2, plat::ValueName(valueName));
    int rc = sqlite3_step(read.get());
    // No row means that the value is missing; any other result without a row is a database error.
    if (rc == SQLITE_DONE) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (rc != SQLITE_ROW) {
        return ERROR_REGISTRY_IO_FAILED;
    }
    auto storedType = static_cast<DWORD>(sqlite3_column_int64(read.get(), 0));
    // Blob and size stay valid only until the statement is stepped or finalised, so the copy is
    // made within this call.
    const void* bytes = sqlite3_column_blob(read.get(), 1);
    auto size = static_cast<DWORD>(sqlite3_column_bytes(read.get(), 1));
    if (type != nullptr) {
        *type = storedType;
    }
    // With dataSize null as well, the call just tells whether the value exists. The type has been
    // reported by now, as it also is before ERROR_MORE_DATA.
    if (data == nullptr) {
        if (dataSize != nullptr) {
            *dataSize = size;
        }
        return ERROR_SUCCESS;
    }
    if (*dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    // SQLite returns a null pointer for an empty blob, which must not go to memcpy.
    if (size > 0) {
        std::memcpy(data, bytes, size);
    }
    *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                    DWORD dataSize) {
    // The size is passed to SQLite as an int, so 0x7FFFFFFF is the largest that stays positive.
    if ((data == nullptr && dataSize != 0) || dataSize > 0x7FFFFFFFu) {
        return ERROR_INVALID_PARAMETER;
    }
    std::unique_ptr<plat::RegistryKey> temp;
    LONG error = ERROR_SUCCESS;
    plat::RegistryKey* k = plat::Resolve(key, KEY_SET_VALUE, temp, &error);
    if (k == nullptr) {
        return error;
    }
    // One statement is one transaction: the value is replaced whole or not
    // at all.
    plat::Statement write(k->db,
                          "INSERT INTO reg_values(key_id, name, type, data) VALUES(?, ?, ?, ?) "
                          "ON CONFLICT(key_id, name) DO UPDATE SET "
                          "type = excluded.type, data = excluded.data;");
    if (!write.ok()) {
        return ERROR_REGISTRY_IO_FAILED;
    }
    // Binding a null pointer would store NULL, which the NOT NULL column refuses. A pointer to
    // this byte with size 0 stores an empty blob instead.
    static const BYTE kNothing = 0;
    sqlite3_bind_int64(write.get(), 1, k->id);
    write.BindText(2, plat::ValueName(valueName));
    sqlite3_bind_int64(write.get(), 3, type);
    sqlite3_bind_blob(write.get(), 4, data != nullptr ? data : &kNothing,
                      static_cast<int>(dataSize), SQLITE_TRANSIENT);
    return sqlite3_step(write.get()) == SQLITE_DONE ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LONG RegCloseKey(HKEY key) {
    if (plat::IsRoot(key)) {
        return ERROR_SUCCESS;
    }
    {
        std::lock_guard<std::mutex> lock(plat::g_handleLock);
        // Erasing under the lock decides who closes: of two calls with the same handle, one gets 1
        // and deletes, the other gets 0 and returns an error.
        if (plat::g_handles.erase(key) == 0) {
            return ERROR_INVALID_HANDLE;
        }
    }
    // Deleted after the lock is released, so closing the database does not hold up other threads'
    // handle checks.
    delete key;
    return ERROR_SUCCESS;
}
