/*
 * Keeps typed preferences in an SQLite table through five statements that Connect prepares once
 * and the store reuses until Disconnect. Each operation binds its arguments, steps its statement
 * and lets ResetOnExit make it ready for the next call. The typed setters wrap their value in a
 * PrefValue and go through Set; the typed getters go through GetAs, which calls Get and compares
 * types. When no database could be connected the statement pointers are null, and each operation
 * tests its own, so writes return false and reads give defaults.
 */
#include "engine/storage/PrefStore.h"

#include <sqlite3.h>

#include "engine/log/Log.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// The value column has no declared type, so SQLite converts nothing and the text "007" stays text.
// The type column is what tells an Int 1 from a Bool true, as both are stored as the integer 1.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " space INTEGER NOT NULL, key TEXT NOT NULL, type INTEGER NOT NULL, value,"
    " PRIMARY KEY (space, key)) WITHOUT ROWID";

// A null pointer would bind SQL NULL, which is not the same as "".
const char* TextOf(std::string_view text) {
    return text.data() ? text.data() : "";
}

// Resets on scope exit so SQLITE_STATIC bindings never outlive the call that made them.
struct ResetOnExit {
    sqlite3_stmt* statement;
    // A SELECT that stopped on a row holds its read transaction open until the reset. The reset
    // alone keeps the old bindings, hence the second call.
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// Fills ?1 and ?2, which mean space and key in the three statements that take a key. The text is
// not copied, so the key must stay alive until the statement is reset.
void BindKey(sqlite3_stmt* statement, PrefSpace space, std::string_view key) {
    sqlite3_bind_int(statement, 1, static_cast<int>(space));
    sqlite3_bind_text64(statement, 2, TextOf(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// The first column of the first row of a query that returns text (PRAGMA answers).
bool QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // Copied before sqlite3_finalize, which frees the column text. A query without rows leaves
        // out untouched yet counts as success.
        out = text ? text : "";
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

}  // namespace

std::string_view PrefSpaceName(PrefSpace space) {
    return space == PrefSpace::App ? "app" : "basic";
}

std::string_view PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::String:
            return "string";
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::Long:
            return "long";
        case PrefType::Bool:
            return "bool";
    }
    return "unknown";
}

std::string PrefValue::ToText() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else
                return fmt::format("{}", v);
        },
        value);
}

// The result is never null: at worst it is a store without a database. Disconnect must run between
// the two attempts, because a failed Connect can leave an open handle and some prepared statements
// behind.
std::unique_ptr<PrefStore> PrefStore::Open(const std::filesystem::path& file) {
    std::unique_ptr<PrefStore> store(new PrefStore());
    std::string error;
    if (store->Connect(file.string(), error)) {
        store->file_ = file;
        store->persistent_ = true;
        return store;
    }
    store->Disconnect();
    Log::Errorf(
        "Preference store {} cannot be used ({}); preferences are kept in memory for this run "
        "and will not be saved",
        file.string(), error);
    store->file_ = ":memory:";
    if (!store->Connect(":memory:", error)) {
        store->Disconnect();
        Log::Errorf("In-memory preference store failed too ({}); preferences read as defaults", error);
    }
    return store;
}

std::unique_ptr<PrefStore> PrefStore::OpenInFolder(const std::filesystem::path& folder) {
    Paths::EnsureFolder(folder);
    return Open(folder / kFileName);
}

std::unique_ptr<PrefStore> PrefStore::OpenInMemory() {
    std::unique_ptr<PrefStore> store(new PrefStore());
    store->file_ = ":memory:";
    std::string error;
    if (!store->Connect(":memory:", error)) {
        store->Disconnect();
        Log::Errorf("In-memory preference store failed ({}); preferences read as defaults", error);
    }
    return store;
}

PrefStore::~PrefStore() {
    Disconnect();
}

// On failure the caller must call Disconnect, since whatever was opened up to that point stays in
// the members. The order matters: the timeout is set before the first query, and the table must
// exist before statements naming it can be prepared.
bool PrefStore::Connect(const std::string& target, std::string& error) {
    if (sqlite3_open_v2(target.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite hands back a handle even when opening fails, to carry the message; it is null
        // only when memory ran out.
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    auto fail = [&] {
        error = sqlite3_errmsg(db_);
        return false;
    };
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A read-write open can still succeed as read-only when the file's permissions forbid writing,
    // so this is asked separately. No SQLite call has failed at this point, hence the hand-written
    // text.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error = "the file is read-only";
        return false;
    }
    // Reading the header and every page up front turns a damaged file into one error here instead
    // of scattered failures (or silently wrong values) later.
    std::string answer;
    if (!QueryText(db_, "PRAGMA quick_check", answer)) return fail();
    if (answer != "ok") {
        error = "the file is damaged: " + answer;
        return false;
    }
    if (!QueryText(db_, "PRAGMA journal_mode=WAL", answer)) return fail();
    if (sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail();

    struct {
        sqlite3_stmt** slot;
        const char* sql;
    } statements[] = {
        {&select_, "SELECT type, value FROM prefs WHERE space = ?1 AND key = ?2"},
        {&upsert_,
         "INSERT INTO prefs (space, key, type, value) VALUES (?1, ?2, ?3, ?4) "
         "ON CONFLICT (space, key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&delete_, "DELETE FROM prefs WHERE space = ?1 AND key = ?2"},
        {&deleteAll_, "DELETE FROM prefs WHERE space = ?1"},
        {&keys_, "SELECT key FROM prefs WHERE space = ?1 ORDER BY key"},
    };
    for (auto& s : statements)
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr) != SQLITE_OK)
            return fail();
    return true;
}

// Also works on a half-connected store, as both SQLite calls accept null. Statements go before the
// connection, because sqlite3_close_v2 keeps it alive while statements remain; clearing the
// pointers is what makes later operations return early.
void PrefStore::Disconnect() {
    for (sqlite3_stmt** slot : {&select_, &upsert_, &delete_, &deleteAll_, &keys_}) {
        sqlite3_finalize(*slot);
        *slot = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Steps a statement that yields no rows, so SQLITE_DONE is the one success code. The caller's
// ResetOnExit runs after this returns, so sqlite3_errmsg still describes this step. Deleting a key
// that does not exist also ends in SQLITE_DONE and gives true.
bool PrefStore::Run(sqlite3_stmt* statement, PrefSpace space, std::string_view key,
                    std::string_view what) const {
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    Log::Errorf("Preference store {}: {} \"{}\" ({} space) failed: {}", file_.string(), what, key,
                PrefSpaceName(space), sqlite3_errmsg(db_));
    return false;
}

bool PrefStore::Set(PrefSpace space, std::string_view key, const PrefValue& value) {
    if (!upsert_) return false;
    ResetOnExit reset{upsert_};
    BindKey(upsert_, space, key);
    sqlite3_bind_int(upsert_, 3, static_cast<int>(value.Type()));
    // Int, long and bool share the integer branch, with true stored as 1. A float needs its own,
    // as the cast would turn 0.5 into 0; widening to double is exact, so Get narrows a finite
    // value back to the same float.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                sqlite3_bind_text64(upsert_, 4, v.c_str(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
            else if constexpr (std::is_same_v<T, float>)
                sqlite3_bind_double(upsert_, 4, v);
            else
                sqlite3_bind_int64(upsert_, 4, static_cast<sqlite3_int64>(v));
        },
        value.value);
    // The new value may have another type, so a later mismatch is reported again.
    warned_.erase({space, std::string(key)});
    return Run(upsert_, space, key, "writing");
}

bool PrefStore::SetString(PrefSpace space, std::string_view key, std::string_view value) {
    return Set(space, key, PrefValue{std::string(value)});
}
bool PrefStore::SetInt(PrefSpace space, std::string_view key, int value) {
    return Set(space, key, PrefValue{value});
}
bool PrefStore::SetFloat(PrefSpace space, std::string_view key, float value) {
    return Set(space, key, PrefValue{value});
}
bool PrefStore::SetLong(PrefSpace space, std::string_view key, std::int64_t value) {
    return Set(space, key, PrefValue{value});
}
bool PrefStore::SetBool(PrefSpace space, std::string_view key, bool value) {
    return Set(space, key, PrefValue{value});
}

std::optional<PrefValue> PrefStore::Get(PrefSpace space, std::string_view key) const {
    if (!select_) return std::nullopt;
    ResetOnExit reset{select_};
    BindKey(select_, space, key);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Errorf("Preference store {}: reading \"{}\" ({} space) failed: {}", file_.string(), key,
                    PrefSpaceName(space), sqlite3_errmsg(db_));
        return std::nullopt;
    }
    switch (static_cast<PrefType>(sqlite3_column_int(select_, 0))) {
        case PrefType::String: {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
            // The explicit length keeps zero bytes inside the text. It is asked for after
            // sqlite3_column_text, so it measures the UTF-8 form.
            return PrefValue{
                std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select_, 1)))};
        }
        case PrefType::Int:
            return PrefValue{sqlite3_column_int(select_, 1)};
        case PrefType::Float:
            return PrefValue{static_cast<float>(sqlite3_column_double(select_, 1))};
        case PrefType::Long:
            return PrefValue{static_cast<std::int64_t>(sqlite3_column_int64(select_, 1))};
        case PrefType::Bool:
            return PrefValue{sqlite3_column_int64(select_, 1) != 0};
    }
    // Reached when the stored number matches no PrefType, such as 7.
    if (warned_.insert({space, std::string(key)}).second)
        Log::Warningf("Preference \"{}\" ({} space) has an unknown type; it reads as missing", key,
                      PrefSpaceName(space));
    return std::nullopt;
}

// No conversion between types takes place: a key written by SetInt as 1 and read with GetLong
// gives the fallback, not 1. T must be exactly one of the variant's alternatives.
template <typename T>
T PrefStore::GetAs(PrefSpace space, std::string_view key, T fallback) const {
    auto stored = Get(space, key);
    if (!stored) return fallback;
    if (auto* v = std::get_if<T>(&stored->value)) return std::move(*v);
    if (warned_.insert({space, std::string(key)}).second)
        Log::Warningf("Preference \"{}\" ({} space) holds a {}, read as a {}: using the default", key,
                      PrefSpaceName(space), PrefTypeName(stored->Type()),
                      PrefTypeName(PrefValue{T{}}.Type()));
    return fallback;
}

std::string PrefStore::GetString(PrefSpace space, std::string_view key, std::string_view fallback) const {
    return GetAs<std::string>(space, key, std::string(fallback));
}
int PrefStore::GetInt(PrefSpace space, std::string_view key, int fallback) const {
    return GetAs<int>(space, key, fallback);
}
float PrefStore::GetFloat(PrefSpace space, std::string_view key, float fallback) const {
    return GetAs<float>(space, key, fallback);
}
std::int64_t PrefStore::GetLong(PrefSpace space, std::string_view key, std::int64_t fallback) const {
    return GetAs<std::int64_t>(space, key, fallback);
}
bool PrefStore::GetBool(PrefSpace space, std::string_view key, bool fallback) const {
    return GetAs<bool>(space, key, fallback);
}

// True also for an entry whose type number is unknown, which Get treats as missing.
bool PrefStore::HasKey(PrefSpace space, std::string_view key) const {
    if (!select_) return false;
    ResetOnExit reset{select_};
    BindKey(select_, space, key);
    return sqlite3_step(select_) == SQLITE_ROW;
}

bool PrefStore::DeleteKey(PrefSpace space, std::string_view key) {
    if (!delete_) return false;
    ResetOnExit reset{delete_};
    BindKey(delete_, space, key);
    warned_.erase({space, std::string(key)});
    return Run(delete_, space, key, "deleting");
}

bool PrefStore::DeleteAll(PrefSpace space) {
    if (!deleteAll_) return false;
    ResetOnExit reset{deleteAll_};
    sqlite3_bind_int(deleteAll_, 1, static_cast<int>(space));
    // Forgets the reported mismatches of this space alone; those of the other space stay silenced.
    std::erase_if(warned_, [space](const auto& entry) { return entry.first == space; });
    if (sqlite3_step(deleteAll_) == SQLITE_DONE) return true;
    Log::Errorf("Preference store {}: deleting every key of the {} space failed: {}", file_.string(),
                PrefSpaceName(space), sqlite3_errmsg(db_));
    return false;
}

// Order is by bytes, SQLite's default for text, so "Zoo" comes before "apple". Each key is copied
// because the next step invalidates the column pointer.
std::vector<std::string> PrefStore::Keys(PrefSpace space) const {
    std::vector<std::string> keys;
    if (!keys_) return keys;
    ResetOnExit reset{keys_};
    sqlite3_bind_int(keys_, 1, static_cast<int>(space));
    while (sqlite3_step(keys_) == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(keys_, 0));
        keys.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(keys_, 0)));
    }
    return keys;
}

}  // namespace engine
