#pragma once
// The preference store: typed values under keys, in two independent key spaces, kept in one SQLite
// file. Every write is its own durable transaction (WAL, synchronous=FULL), so a crash or a kill
// right after a Set keeps the value and never damages the file. A missing key, or one stored with
// another type, reads as the fallback (the type's default unless given). Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The same key name in the two spaces names two unrelated entries.
enum class PrefSpace { App, Basic };
// In the order of PrefValue's alternatives; the numbers are stored in the file.
enum class PrefType { String = 0, Int = 1, Float = 2, Long = 3, Bool = 4 };

std::string_view PrefSpaceName(PrefSpace space);  // "app", "basic"
std::string_view PrefTypeName(PrefType type);     // "string", "int", "float", "long", "bool"

struct PrefValue {
    std::variant<std::string, int, float, std::int64_t, bool> value;

    PrefType Type() const { return static_cast<PrefType>(value.index()); }
    // Strings as they are, numbers in their shortest form ("1", "0.5"), bools as "true"/"false".
    std::string ToText() const;
    bool operator==(const PrefValue&) const = default;
};

class PrefStore {
  public:
    static constexpr const char* kFileName = "prefs.sqlite";

    // A file that cannot be opened or is damaged logs one error naming it, and the store lives in
    // memory for this run instead (the file itself is left as it is).
    static std::unique_ptr<PrefStore> Open(const std::filesystem::path& file);
    // Opens kFileName in `folder`, creating the folder when missing.
    static std::unique_ptr<PrefStore> OpenInFolder(const std::filesystem::path& folder);
    static std::unique_ptr<PrefStore> OpenInMemory();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Setters return false (and log) when the value could not be stored.
    bool SetString(PrefSpace space, std::string_view key, std::string_view value);
    bool SetInt(PrefSpace space, std::string_view key, int value);
    bool SetFloat(PrefSpace space, std::string_view key, float value);
    bool SetLong(PrefSpace space, std::string_view key, std::int64_t value);
    bool SetBool(PrefSpace space, std::string_view key, bool value);
    bool Set(PrefSpace space, std::string_view key, const PrefValue& value);

    std::string GetString(PrefSpace space, std::string_view key, std::string_view fallback = "") const;
    int GetInt(PrefSpace space, std::string_view key, int fallback = 0) const;
    float GetFloat(PrefSpace space, std::string_view key, float fallback = 0.0f) const;
    std::int64_t GetLong(PrefSpace space, std::string_view key, std::int64_t fallback = 0) const;
    bool GetBool(PrefSpace space, std::string_view key, bool fallback = false) const;
    // The stored value with its own type; nullopt when the key is missing.
    std::optional<PrefValue> Get(PrefSpace space, std::string_view key) const;

    bool HasKey(PrefSpace space, std::string_view key) const;
    bool DeleteKey(PrefSpace space, std::string_view key);
    bool DeleteAll(PrefSpace space);
    std::vector<std::string> Keys(PrefSpace space) const;  // sorted

    // False after a fallback to memory (and for OpenInMemory).
    bool IsPersistent() const { return persistent_; }
    const std::filesystem::path& File() const { return file_; }

  private:
    PrefStore() = default;
    bool Connect(const std::string& target, std::string& error);
    void Disconnect();
    template <typename T>
    T GetAs(PrefSpace space, std::string_view key, T fallback) const;
    bool Run(sqlite3_stmt* statement, PrefSpace space, std::string_view key, std::string_view what) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    std::filesystem::path file_;
    bool persistent_ = false;
    // Keys whose type mismatch was already reported, so a read every frame warns once.
    mutable std::set<std::pair<PrefSpace, std::string>> warned_;
};

}  // namespace engine
