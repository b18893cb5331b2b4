#pragma once
// The current language and translated phrases. Phrase tables are assets/localisation/<Language>.json,
// flat objects {"term": "text"}, read the first time a phrase of that language is asked for.
// A translation may hold tokens "{[NAME]}", replaced by the value set with SetToken; a token that is
// not set stays as written. The chosen language is not remembered across runs here.
// Process-wide, main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Listeners added in code; safe to add or remove from inside a call.
class Listeners {
  public:
    int Add(std::function<void()> fn);
    void Remove(int id);
    void Notify() const;
    void Clear() { entries_.clear(); }

  private:
    std::vector<std::pair<int, std::function<void()>>> entries_;
    static inline int nextId_ = 1;  // never reused, so a stale id removes nothing
};

class Localization {
  public:
    static Localization& Instance();
    // Back to English, the two built-in languages and the default tables folder; drops tokens,
    // loaded tables and listeners (tests).
    static void Reset();

    const std::string& CurrentLanguage() const { return current_; }
    const std::vector<std::string>& languages() const { return languages_; }
    int CurrentLanguageIndex() const;
    // False (logged) for an index or name that is not in the list. A change notifies
    // on_language_changed; setting the current language again does not.
    bool SetLanguage(int index);
    bool SetLanguage(std::string_view name);
    // Adds a language to the list (its table is <name>.json); true when it was new.
    bool AddLanguage(std::string name);

    // The current language's text for `term`, tokens replaced. nullopt when the term is missing
    // (logged once per language and term) or the table cannot be read.
    std::optional<std::string> GetTranslation(std::string_view term);
    std::optional<std::string> GetTranslation(std::string_view term, std::string_view language);
    // The current language's text for `term`, else `fallback` (the text shown before the tables are read).
    std::string Phrase(std::string_view term, std::string_view fallback) {
        return GetTranslation(term).value_or(std::string(fallback));
    }

    // Creates or changes a token; a changed value notifies on_tokens_changed.
    void SetToken(std::string name, std::string value);
    std::optional<std::string> GetToken(std::string_view name) const;
    void ClearToken(std::string_view name);
    // "{[MB]} MB" → "12.50 MB" with the current tokens.
    std::string ApplyTokens(std::string_view text) const;

    // Makes every listener re-read its phrases (after tokens changed in bulk, for instance).
    void LocalizeAll() { on_language_changed.Notify(); }

    // Where the tables are read from; empty means <assets>/localisation. Forgets loaded tables.
    void SetTablesFolder(std::filesystem::path folder);

    Listeners on_language_changed;
    Listeners on_tokens_changed;

  private:
    struct Table {
        bool read = false;
        bool ok = false;
        std::map<std::string, std::string, std::less<>> phrases;
    };
    Table& TableOf(const std::string& language);
    std::filesystem::path TablesFolder() const;

    std::string current_ = "English";
    std::vector<std::string> languages_ = {"English", "Japanese"};
    std::map<std::string, std::string, std::less<>> tokens_;
    std::map<std::string, Table, std::less<>> tables_;
    std::set<std::pair<std::string, std::string>> warnedMissing_;
    std::filesystem::path tablesFolder_;
};

}  // namespace platform
