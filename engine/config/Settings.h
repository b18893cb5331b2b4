#pragma once
// The app's settings: every service address, every maker's page and every secret. One process-wide
// object, read from a JSON file that is a flat object of dotted keys ("store.url": "http://...").
// Keys and defaults live in one table in Settings.cpp; docs/settings.md describes them for users.
//
// Defaults point at the embedded content store. Defaults written as "{store}…" are taken relative to
// StoreUrl() when read, so moving the store moves every address under it unless one is set on its own.
// Main thread only. Nothing here throws; failures come back as error texts or are logged.
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {

using SettingValue = std::variant<std::string, double, bool>;

struct SettingSpec {
    std::string_view key;
    SettingValue fallback;
    std::string_view description;
    bool secret = false;  // never logged, never echoed in an error
};

class Settings {
  public:
    static Settings& Instance();
    // Back to the defaults, nothing loaded, no embedded store registered (for tests and restarts).
    static void Reset();

    // $XDG_CONFIG_HOME/quorrel/settings.json, else $HOME/.config/quorrel/settings.json ("" without either).
    static std::string DefaultPath();

    // Reads `path` ("" → DefaultPath()). Returns "" on success or one error text naming the file and, where
    // there is one, "file:line:col". A file that is absent is fine unless `required`. On any error nothing
    // from the file is applied. Unknown keys are logged as warnings and skipped.
    std::string Load(const std::string& path, bool required);

    // The set value, else the default. Asking for a key that is not in the table, or with the wrong type,
    // logs an error and returns an empty value.
    std::string GetString(std::string_view key) const;
    double GetDouble(std::string_view key) const;
    bool GetBool(std::string_view key) const;
    // Overrides one key (front-end options, tests). False, logged, for an unknown key or a wrong type.
    bool Set(std::string_view key, SettingValue value);
    bool IsSet(std::string_view key) const { return values_.contains(std::string(key)); }

    // store.url when set, else the embedded store's address, else http://127.0.0.1:8642/. Always ends in "/".
    std::string StoreUrl() const;
    void SetEmbeddedStoreUrl(std::string url) { embeddedStoreUrl_ = std::move(url); }

    const std::string& loadedPath() const { return loadedPath_; }
    static std::span<const SettingSpec> Table();
    static const SettingSpec* Find(std::string_view key);

  private:
    SettingValue Resolve(const SettingSpec& entry) const;

    std::unordered_map<std::string, SettingValue> values_;
    std::string embeddedStoreUrl_;
    std::string loadedPath_;
};

}  // namespace engine
